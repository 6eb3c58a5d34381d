/*
 * Reads multi-SKU capsules. FindMultiSkuSignature locates the header, and
 * FindMultiSkuImageForModel walks the entries, reads each image's BVDT model name and stops at the
 * first name equal to the board's. Entry offsets count from the header, so each image lies at
 * HeaderAt + Entry.Offset in the buffer.
 */
#include "firmware/images/multi_sku_capsule.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "firmware/images/bvdt_info.h"
#include "uefi/print.h"

namespace {

constexpr UINT32 kModelNameChars = 255;

// The model name of an entry's BVDT, widened; FALSE when it has no BVDT.
BOOLEAN GetEntryModelName(const UINT8 *Image, UINT32 Size, BvdtInfo *Info, CHAR16 *Name) {
  if (!GetBvdtInfoFromBuffer(Image, Size, Info)) return FALSE;
  // The size argument is in bytes: 256 characters * 2 = 512. The %a format widens the ASCII model
  // name.
  UnicodeSPrint(Name, (kModelNameChars + 1) * sizeof(CHAR16), u"%a", Info->DefaultModelName);
  return TRUE;
}

}  // namespace

BOOLEAN FindMultiSkuSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset) {
  // Only this local array gets the prefix. The search matches all 8 bytes, the size of the
  // header's Signature field.
  CHAR8 Signature[sizeof(MultiSkuCapsuleHeader::Signature)] = {'~', 'M', 'U', 'L', 'T', 'I', 'S', 'C'};
  SetSignaturePrefix(Signature);
  if (Buffer == NULL) return FALSE;
  return FindSignature(Buffer, Size, Signature, sizeof(Signature), Offset, NULL);
}

BOOLEAN FindMultiSkuImageForModel(const VOID *Image, UINT32 Size, const CHAR16 *BoardModelName, UINT32 *ImageOffset,
                                  UINT32 *ImageSize) {
  UINT32 HeaderAt = 0;
  if (BoardModelName == NULL || !FindMultiSkuSignature(Image, Size, &HeaderAt)) return FALSE;
  const auto *Bytes = static_cast<const UINT8 *>(Image);
  if (static_cast<UINT64>(HeaderAt) + sizeof(MultiSkuCapsuleHeader) > Size) return FALSE;
  MultiSkuCapsuleHeader Header;
  CopyBuffer(&Header, Bytes + HeaderAt, sizeof(Header));
  LogMessage(LogLevelDetail, u"There are [%d] BIOS images in multi-SKU capsule\n", Header.Count);

  // Info lives on the heap and is freed once after the loop, whether or not an entry matched.
  auto *Info = static_cast<BvdtInfo *>(AllocateZeroMemory(sizeof(BvdtInfo)));
  if (Info == NULL) return FALSE;
  CHAR16 Name[kModelNameChars + 1];
  BOOLEAN Found = FALSE;
  // Entries, and the images they point at, are read only where they lie
  // inside the capsule; the walk ends with the first entry cut off by the end.
  for (UINT32 i = 0; i < Header.Count && !Found; ++i) {
    const UINT64 EntryAt =
        HeaderAt + sizeof(MultiSkuCapsuleHeader) + static_cast<UINT64>(i) * sizeof(MultiSkuCapsuleEntry);
    if (EntryAt + sizeof(MultiSkuCapsuleEntry) > Size) break;
    MultiSkuCapsuleEntry Entry;
    CopyBuffer(&Entry, Bytes + EntryAt, sizeof(Entry));
    // For example, a header at 0x100 with Entry.Offset 0x40 puts the image at 0x140. An image
    // ending past Size skips only that entry, and the walk goes on.
    const UINT64 At = static_cast<UINT64>(HeaderAt) + Entry.Offset;
    if (At + Entry.Size > Size) {
      LogMessage(LogLevelDetail, u"BIOS image [%d] lies outside the multi-SKU capsule\n", i);
      continue;
    }
    if (!GetEntryModelName(Bytes + At, Entry.Size, Info, Name)) {
      LogMessage(LogLevelDetail, u"Get model name in capsule failed.\n");
      continue;
    }
    if (CompareUnicodeStringN(COMPARE_EXACT, Name, BoardModelName, -1)) {
      if (ImageOffset != NULL) *ImageOffset = static_cast<UINT32>(At);
      if (ImageSize != NULL) *ImageSize = Entry.Size;
      Found = TRUE;
    }
  }
  FreeMemory(&Info);
  return Found;
}
