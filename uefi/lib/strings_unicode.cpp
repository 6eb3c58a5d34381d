// The CHAR16 string functions of strings.h.
#include "string_algorithms.h"
#include "uefi/strings.h"

using namespace uefi_lib;

UINTN StrLen(const CHAR16 *String) { return Length(String); }
UINTN StrnLenS(const CHAR16 *String, UINTN MaxSize) { return Length(String, MaxSize); }
// The size is in bytes and counts the terminator, so u"abc" gives 8.
UINTN StrSize(const CHAR16 *String) { return String == nullptr ? 0 : (Length(String) + 1) * sizeof(CHAR16); }
INTN StrCmp(const CHAR16 *First, const CHAR16 *Second) { return Compare(First, Second, kMaxUintn, false); }
// A Length of 0 returns 0 without reading either text.
INTN StrnCmp(const CHAR16 *First, const CHAR16 *Second, UINTN Length) {
  return Compare(First, Second, Length, false);
}

EFI_STATUS StrCpyS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source) {
  return CopyS(Destination, DestMax, Source, kMaxUintn);
}
EFI_STATUS StrnCpyS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source, UINTN Length) {
  return CopyS(Destination, DestMax, Source, Length);
}
// Each of these errors empties Destination: it fails with EFI_BAD_BUFFER_SIZE when it has no
// terminator within DestMax, and with EFI_ACCESS_DENIED when Source overlaps it.
EFI_STATUS StrCatS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source) {
  return CatS(Destination, DestMax, Source, kMaxUintn);
}
EFI_STATUS StrnCatS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source, UINTN Length) {
  return CatS(Destination, DestMax, Source, Length);
}

// An empty SearchString matches at String itself, and a NULL for either text gives NULL.
CHAR16 *StrStr(const CHAR16 *String, const CHAR16 *SearchString) { return Find(String, SearchString); }

UINTN StrDecimalToUintn(const CHAR16 *String) { return ToNumber(String, 10); }
UINT64 StrDecimalToUint64(const CHAR16 *String) { return ToNumber(String, 10); }
// It skips blanks and one 0x or 0X, then stops at the first character that is not hex, so u"
// 0x1Fz" gives 31; a value that overflows stays at kMaxUintn.
UINTN StrHexToUintn(const CHAR16 *String) { return ToNumber(String, 16); }
UINT64 StrHexToUint64(const CHAR16 *String) { return ToNumber(String, 16); }

CHAR16 CharToUpper(CHAR16 Char) { return (Char >= u'a' && Char <= u'z') ? static_cast<CHAR16>(Char - (u'a' - u'A')) : Char; }

// DestMax counts CHAR8 places, so u"hi" needs at least 3.
EFI_STATUS UnicodeStrToAsciiStrS(const CHAR16 *Source, CHAR8 *Destination, UINTN DestMax) {
  // The cast in the copy keeps the low byte of each character.
  return CopyS(Destination, DestMax, Source, kMaxUintn);
}
