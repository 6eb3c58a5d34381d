#include "firmware/images/bvdt_info.h"

#include <stddef.h>

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/bvdt_tags.h"

namespace {

constexpr CHAR8 kMark = '$';
constexpr UINT32 kDateMarkAt = offsetof(BvdtTable, DateMark);
constexpr UINT32 kDateAt = offsetof(BvdtTable, Date);
constexpr UINT32 kTimeMarkAt = offsetof(BvdtTable, TimeMark);
constexpr UINT32 kTimeAt = offsetof(BvdtTable, Time);
constexpr UINT32 kVersionMarkAt = offsetof(BvdtTable, VersionMark);
constexpr UINT32 kVersionAt = offsetof(BvdtTable, Version);
constexpr UINT32 kModelMarkAt = offsetof(BvdtTable, ModelMark);
constexpr UINT32 kModelNameAt = offsetof(BvdtTable, ModelName);
constexpr UINT32 kVersionMaxChars = 24;
constexpr UINT32 kModelNameMaxChars = 25;

// The bytes from a place in the image to its end. Every read of the decoder
// goes through one, so a table or list at the very end of the image is cut
// there instead of being read past it.
struct ImageTail {
  const UINT8 *Bytes;
  UINT32 Length;

  BOOLEAN Has(UINT32 Offset, UINT32 Count) const { return static_cast<UINT64>(Offset) + Count <= Length; }
  BOOLEAN MarkAt(UINT32 Offset) const { return Has(Offset, 1) && Bytes[Offset] == kMark; }
  // At most MaxChars characters from Offset, up to a NUL, terminated.
  VOID CopyText(UINT32 Offset, UINT32 MaxChars, CHAR8 *Out) const {
    UINT32 n = 0;
    while (n < MaxChars && Has(Offset + n, 1) && Bytes[Offset + n] != 0) {
      Out[n] = static_cast<CHAR8>(Bytes[Offset + n]);
      ++n;
    }
    Out[n] = 0;
  }
};

// The part of the image after the first occurrence of a tag.
typedef BOOLEAN (*TagSearch)(const VOID *, UINT32, UINT32 *, UINT32 *);
BOOLEAN FindTagTail(const UINT8 *Image, UINT32 Size, TagSearch Find, ImageTail *Tail) {
  UINT32 At = 0;
  UINT32 Length = 0;
  if (!Find(Image, Size, &At, &Length)) return FALSE;
  const UINT32 Start = At + Length;  // at most Size: the tag lies inside
  *Tail = {Image + Start, Size - Start};
  return TRUE;
}

VOID DecodeBcdTriple(const UINT8 *Bytes, UINT8 *A, UINT8 *B, UINT8 *C) {
  *A = DecodeBcdByte(Bytes[0]);
  *B = DecodeBcdByte(Bytes[1]);
  *C = DecodeBcdByte(Bytes[2]);
}

// Splits a ','-separated list that ends at its NUL or at the image's end into
// the slots, from slot 0; empty tokens are passed over. Tokens are cut to fit
// a slot, tokens past the last slot are dropped. The image is only read.
VOID StoreList(const ImageTail &List, CHAR8 (*Slots)[BVDT_LIST_SLOT_SIZE], const CHAR16 *LogFormat) {
  UINT32 Slot = 0;
  UINT32 At = 0;
  while (Slot < BVDT_LIST_SLOTS && List.Has(At, 1) && List.Bytes[At] != 0) {
    if (List.Bytes[At] == ',') {
      ++At;
      continue;
    }
    UINT32 Kept = 0;
    for (; List.Has(At, 1) && List.Bytes[At] != 0 && List.Bytes[At] != ','; ++At) {
      if (Kept < BVDT_LIST_SLOT_SIZE - 1) Slots[Slot][Kept++] = static_cast<CHAR8>(List.Bytes[At]);
    }
    Slots[Slot][Kept] = 0;
    LogMessage(LogLevelDetail, LogFormat, Slot, Slots[Slot]);
    ++Slot;
  }
}

BOOLEAN Fail(const CHAR16 *Reason) {
  TraceExit("GetBvdtInfoFromBuffer", Reason);
  return FALSE;
}

}  // namespace

BOOLEAN GetBvdtInfoFromBuffer(const VOID *Image, UINT32 Size, BvdtInfo *Info) {
  TraceEnter("GetBvdtInfoFromBuffer");
  if (Info != NULL) ZeroBuffer(Info, sizeof(*Info));
  if (Image == NULL) return Fail(u"Input buffer is NULL");
  const auto *Bytes = static_cast<const UINT8 *>(Image);
  UINT32 TableAt = 0;
  if (!FindBvdtSignature(Image, Size, &TableAt, NULL)) return Fail(u"BVDT not found");
  if (Info == NULL) {
    TraceExit("GetBvdtInfoFromBuffer");
    return TRUE;
  }

  Info->Valid = 1;
  const ImageTail Table = {Bytes + TableAt, Size - TableAt};
  if (Table.MarkAt(kDateMarkAt) && Table.Has(kDateAt, 3)) {
    DecodeBcdTriple(Table.Bytes + kDateAt, &Info->BuildYear, &Info->BuildMonth, &Info->BuildDay);
    LogMessage(LogLevelDetail, u" Build Date: %02d-%02d-%02d\r\n", 2000 + Info->BuildYear, Info->BuildMonth,
               Info->BuildDay);
  }
  if (Table.MarkAt(kTimeMarkAt) && Table.Has(kTimeAt, 3)) {
    DecodeBcdTriple(Table.Bytes + kTimeAt, &Info->BuildHour, &Info->BuildMinute, &Info->BuildSecond);
    LogMessage(LogLevelDetail, u" Build Time: %02d:%02d:%02d\r\n", Info->BuildHour, Info->BuildMinute,
               Info->BuildSecond);
  }
  if (Table.MarkAt(kModelMarkAt)) {
    Table.CopyText(kModelNameAt, kModelNameMaxChars, Info->DefaultModelName);
    CopyBuffer(Info->ModelNames[0], Info->DefaultModelName, BVDT_MODEL_NAME_SIZE);
    LogMessage(LogLevelDetail, u" Model Name: %a\r\n", Info->DefaultModelName);
    LogMessage(LogLevelDetail, u" Model Name[Default]: %a\r\n", Info->DefaultModelName);
    LogMessage(LogLevelDetail, u" Model Name[0]: %a\r\n", Info->ModelNames[0]);
  }
  if (Table.MarkAt(kVersionMarkAt)) {
    Table.CopyText(kVersionAt, kVersionMaxChars, Info->DefaultVersion);
    CopyBuffer(Info->Versions[0], Info->DefaultVersion, BVDT_VERSION_SIZE);
    LogMessage(LogLevelDetail, u" Version: %a\r\n", Info->DefaultVersion);
    LogMessage(LogLevelDetail, u" Version[Default]: %a\r\n", Info->DefaultVersion);
    LogMessage(LogLevelDetail, u" Version[0]: %a\r\n", Info->Versions[0]);
  }

  ImageTail Item;
  if (FindTagTail(Bytes, Size, FindProdexSignature, &Item))
    StoreList(Item, Info->ModelNames, u" Model Name[%d]: %a\r\n");
  if (FindTagTail(Bytes, Size, FindVerexSignature, &Item)) StoreList(Item, Info->Versions, u" Version[%d]: %a\r\n");
  if (FindTagTail(Bytes, Size, FindRdateSignature, &Item) && Item.Has(0, 3)) {
    DecodeBcdTriple(Item.Bytes, &Info->ReleaseYear, &Info->ReleaseMonth, &Info->ReleaseDay);
    LogMessage(LogLevelDetail, u" Release Date: %02d-%02d-%02d\r\n", 2000 + Info->ReleaseYear, Info->ReleaseMonth,
               Info->ReleaseDay);
  }
  TraceExit("GetBvdtInfoFromBuffer");
  return TRUE;
}
