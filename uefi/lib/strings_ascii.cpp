// The CHAR8 string functions of strings.h.
#include "string_algorithms.h"
#include "uefi/strings.h"

using namespace uefi_lib;

// A NULL String reads as empty, so its length is 0; AsciiStrnLenS returns MaxSize when no
// terminator comes sooner.
UINTN AsciiStrLen(const CHAR8 *String) { return Length(String); }
UINTN AsciiStrnLenS(const CHAR8 *String, UINTN MaxSize) { return Length(String, MaxSize); }
// The size counts the terminator, so "abc" gives 4, while NULL gives 0 rather than 1.
UINTN AsciiStrSize(const CHAR8 *String) { return String == nullptr ? 0 : Length(String) + 1; }
// The result is the difference of the first unequal or terminating characters, taken as unsigned
// bytes, so a byte 0x80 sorts after 'z'.
INTN AsciiStrCmp(const CHAR8 *First, const CHAR8 *Second) { return Compare(First, Second, kMaxUintn, false); }
INTN AsciiStrnCmp(const CHAR8 *First, const CHAR8 *Second, UINTN Length) {
  return Compare(First, Second, Length, false);
}
// Only a to z are folded to upper case, so "abc" against "ABD" gives 'C' - 'D' = -1.
INTN AsciiStriCmp(const CHAR8 *First, const CHAR8 *Second) { return Compare(First, Second, kMaxUintn, true); }

// Copying "abcd" with DestMax 4 fails with EFI_BUFFER_TOO_SMALL and leaves Destination empty,
// because the terminator needs a fifth place.
EFI_STATUS AsciiStrCpyS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source) {
  return CopyS(Destination, DestMax, Source, kMaxUintn);
}
EFI_STATUS AsciiStrnCpyS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source, UINTN Length) {
  return CopyS(Destination, DestMax, Source, Length);
}
EFI_STATUS AsciiStrCatS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source) {
  return CatS(Destination, DestMax, Source, kMaxUintn);
}
EFI_STATUS AsciiStrnCatS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source, UINTN Length) {
  return CatS(Destination, DestMax, Source, Length);
}

CHAR8 *AsciiStrStr(const CHAR8 *String, const CHAR8 *SearchString) { return Find(String, SearchString); }

UINTN AsciiStrDecimalToUintn(const CHAR8 *String) { return ToNumber(String, 10); }
UINT64 AsciiStrDecimalToUint64(const CHAR8 *String) { return ToNumber(String, 10); }
UINTN AsciiStrHexToUintn(const CHAR8 *String) { return ToNumber(String, 16); }
UINT64 AsciiStrHexToUint64(const CHAR8 *String) { return ToNumber(String, 16); }

CHAR8 AsciiCharToUpper(CHAR8 Char) { return (Char >= 'a' && Char <= 'z') ? static_cast<CHAR8>(Char - ('a' - 'A')) : Char; }

EFI_STATUS AsciiStrToUnicodeStrS(const CHAR8 *Source, CHAR16 *Destination, UINTN DestMax) {
  return CopyS(Destination, DestMax, Source, kMaxUintn);
}
