/*
 * Implements the string helpers through templates shared by the CHAR8 and CHAR16 versions. Copies
 * and replacements allocate through AllocateZeroMemory, so their results are tracked blocks that
 * the caller releases with FreeMemory. ParseIniStringValue chains AsciiStrDup, TrimAsciiChar and
 * ReplaceAsciiSubString on one such block.
 */
#include "base/string_helpers.h"

#include "base/memory_helpers.h"
#include "uefi/strings.h"

namespace {

template <typename C>
UINT32 Length(const C *Text) {
  UINT32 Count = 0;
  if (Text != nullptr)
    while (Text[Count] != 0) ++Count;
  return Count;
}

template <typename C>
BOOLEAN CompareN(UINT8 Mode, const C *A, const C *B, INT32 Count) {
  if (A == nullptr || B == nullptr) return Count == 0 ? TRUE : FALSE;
  UINT32 Limit;
  if (Count < 0) {
    UINT32 LengthA = Length(A);
    // Different lengths decide the result at once; equal lengths leave the comparison to the
    // character loop.
    if (LengthA != Length(B)) return FALSE;
    Limit = LengthA;
  } else {
    Limit = static_cast<UINT32>(Count);
  }
  // Count 3 on "abc" and "abcd" is TRUE, as a prefix; Count 4 compares the terminator with 'd' and
  // is FALSE.
  for (UINT32 i = 0; i < Limit; ++i) {
    C CharA = A[i], CharB = B[i];
    if (Mode != COMPARE_EXACT) {
      CharA = FoldAsciiCase(CharA);
      CharB = FoldAsciiCase(CharB);
    }
    if (CharA != CharB) return FALSE;
    // Both ended together: nothing lies beyond to compare (or to read).
    if (CharA == 0) return TRUE;
  }
  return TRUE;
}

// Copies Count characters and a terminator; the caller checked the room.
template <typename C>
void CopyTerminated(C *Out, const C *From, UINT32 Count) {
  for (UINT32 i = 0; i < Count; ++i) Out[i] = From[i];
  Out[Count] = 0;
}

}  // namespace

BOOLEAN IsAsciiStringEmpty(const CHAR8 *Text) { return (Text == nullptr || Text[0] == 0) ? TRUE : FALSE; }
BOOLEAN IsUnicodeStringEmpty(const CHAR16 *Text) { return (Text == nullptr || Text[0] == 0) ? TRUE : FALSE; }
UINT32 GetAsciiStringLength(const CHAR8 *Text) { return Length(Text); }
UINT32 GetUnicodeStringLength(const CHAR16 *Text) { return Length(Text); }

BOOLEAN CompareAsciiStringN(UINT8 Mode, const CHAR8 *A, const CHAR8 *B, INT32 Count) {
  return CompareN(Mode, A, B, Count);
}

BOOLEAN CompareUnicodeStringN(UINT8 Mode, const CHAR16 *A, const CHAR16 *B, INT32 Count) {
  return CompareN(Mode, A, B, Count);
}

void AsciiStrToLower(CHAR8 *Text) {
  if (Text == nullptr) return;
  for (; *Text != 0; ++Text) *Text = FoldAsciiCase(*Text);
}

void AsciiStrToUpper(CHAR8 *Text) {
  if (Text == nullptr) return;
  for (; *Text != 0; ++Text) *Text = AsciiCharToUpper(*Text);
}

void TrimAsciiChar(CHAR8 *Text, CHAR8 C) {
  if (IsAsciiStringEmpty(Text)) return;
  UINT32 Start = 0;
  while (Text[Start] == C && Text[Start] != 0) ++Start;
  // For quote, a, b, c, quote trimmed of quotes, Start is 1 and End is 4, keeping abc. A text made
  // only of C gives End equal to Start and becomes empty.
  UINT32 End = Length(Text);
  while (End > Start && Text[End - 1] == C) --End;
  UINT32 Kept = End - Start;
  // Copying forward works because each write lands at or before the character it reads.
  for (UINT32 i = 0; i < Kept; ++i) Text[i] = Text[Start + i];
  Text[Kept] = 0;
}

BOOLEAN AsciiStrDup(const CHAR8 *Text, CHAR8 **Copy) {
  if (Text == nullptr || Copy == nullptr) return FALSE;
  UINT32 Count = Length(Text);
  auto *Block = static_cast<CHAR8 *>(AllocateZeroMemory(Count + 1));
  if (Block == nullptr) return FALSE;
  CopyTerminated(Block, Text, Count);
  *Copy = Block;
  return TRUE;
}

UINT32 ReplaceAsciiSubString(CHAR8 **Text, const CHAR8 *Old, const CHAR8 *New) {
  if (Text == nullptr || *Text == nullptr || IsAsciiStringEmpty(Old) || New == nullptr) return 0;
  CHAR8 *Source = *Text;
  const UINT32 OldLength = Length(Old), NewLength = Length(New), TextLength = Length(Source);

  UINT32 Occurrences = 0;
  // Searching on from Hit + OldLength counts non-overlapping hits, the same ones the copying loop
  // below takes.
  for (const CHAR8 *Hit = AsciiStrStr(Source, Old); Hit != nullptr; Hit = AsciiStrStr(Hit + OldLength, Old))
    ++Occurrences;
  if (Occurrences == 0) return 0;

  // Computed in 64 bits so that many growing replacements cannot wrap. Replacing backslash-n by
  // one LF in a, backslash, n, b gives 4 - 2 + 1 = 3.
  const UINT64 ResultLength =
      static_cast<UINT64>(TextLength) - static_cast<UINT64>(OldLength) * Occurrences +
      static_cast<UINT64>(NewLength) * Occurrences;
  // The block needs ResultLength + 1 bytes, and that must still fit in a UINT32.
  if (ResultLength >= 0xFFFFFFFFu) return 0;
  auto *Result = static_cast<CHAR8 *>(AllocateZeroMemory(static_cast<UINT32>(ResultLength) + 1));
  if (Result == nullptr) return 0;

  CHAR8 *Out = Result;
  const CHAR8 *Rest = Source;
  for (const CHAR8 *Hit = AsciiStrStr(Rest, Old); Hit != nullptr; Hit = AsciiStrStr(Rest, Old)) {
    UINT32 Before = static_cast<UINT32>(Hit - Rest);
    CopyBuffer(Out, Rest, Before);
    Out += Before;
    CopyBuffer(Out, New, NewLength);
    Out += NewLength;
    Rest = Hit + OldLength;
  }
  // No terminator is written: the block came zeroed with one spare byte, so its last byte already
  // is one.
  CopyBuffer(Out, Rest, Length(Rest));

  // A longer result cannot fit in the old block, so the caller gets the new one. Otherwise the old
  // block is wiped and reused, the new one is freed, and *Text keeps pointing at the old block.
  if (ResultLength > TextLength) {
    *Text = Result;  // the old text stays its owner's
  } else {
    ZeroBuffer(Source, TextLength);
    CopyTerminated(Source, Result, static_cast<UINT32>(ResultLength));
    FreeMemory(&Result);
  }
  return Occurrences;
}

CHAR8 *ParseIniStringValue(const CHAR8 *Value) {
  CHAR8 *Copy = nullptr;
  if (!AsciiStrDup(Value, &Copy)) return nullptr;
  TrimAsciiChar(Copy, '"');
  // Both replacements shorten the text, so Copy stays the same block.
  ReplaceAsciiSubString(&Copy, "\\r", "\r");
  // A failed replacement returns 0 and leaves Copy unchanged, so the value comes back with those
  // escapes as they were.
  ReplaceAsciiSubString(&Copy, "\\n", "\n");
  return Copy;
}

void UnicodeToAscii(const CHAR16 *Source, CHAR8 *Destination, UINT32 DestinationSize) {
  if (Source == nullptr || Destination == nullptr || DestinationSize == 0) return;
  // Size 10 allows 9 characters; any size above 1025 still stops at 1024.
  UINT32 Limit = DestinationSize - 1 < UNICODE_TO_ASCII_MAX ? DestinationSize - 1 : UNICODE_TO_ASCII_MAX;
  UINT32 i = 0;
  for (; i < Limit && Source[i] != 0; ++i) Destination[i] = static_cast<CHAR8>(Source[i] & 0xFF);
  Destination[i] = 0;
}

BOOLEAN GetTextAfterChar(const CHAR16 *Text, CHAR16 C, CHAR16 *Out, UINT32 OutSize) {
  if (Text == nullptr || Out == nullptr) return FALSE;
  const CHAR16 *Found = Text;
  while (*Found != 0 && *Found != C) ++Found;
  if (*Found == 0) return FALSE;
  const CHAR16 *Rest = Found + 1;
  UINT32 Count = Length(Rest);
  // The rest needs Count + 1 places with its terminator: "a=bc" split at '=' needs OutSize 3 or
  // more.
  if (Count >= OutSize) return FALSE;
  CopyTerminated(Out, Rest, Count);
  return TRUE;
}

BOOLEAN GetTextAfterColon(const CHAR16 *Text, CHAR16 *Out, UINT32 OutSize) {
  return GetTextAfterChar(Text, u':', Out, OutSize);
}

BOOLEAN GetTextAfterEqualSign(const CHAR16 *Text, CHAR16 *Out, UINT32 OutSize) {
  return GetTextAfterChar(Text, u'=', Out, OutSize);
}

BOOLEAN GetFileBaseName(const CHAR16 *Path, CHAR16 *Out, UINT32 OutSize) {
  if (Path == nullptr || Out == nullptr) return FALSE;
  const CHAR16 *Name = Path;
  // Name starts after the last backslash, or is the whole path when there is none.
  // fs0:\dir\file.bin gives file, and a.b.c gives a.
  for (const CHAR16 *Scan = Path; *Scan != 0; ++Scan)
    if (*Scan == u'\\') Name = Scan + 1;
  UINT32 Count = 0;
  while (Name[Count] != 0 && Name[Count] != u'.') ++Count;
  if (Count >= OutSize) return FALSE;
  CopyTerminated(Out, Name, Count);
  return TRUE;
}
