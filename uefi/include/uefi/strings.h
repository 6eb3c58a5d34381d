// String functions for both character widths. The *S forms take the size of
// the destination in characters and return EFI_SUCCESS or an error without
// writing past it (the destination is then an empty string):
// EFI_INVALID_PARAMETER for a NULL pointer, a DestMax of 0 or above 2^31,
// EFI_BUFFER_TOO_SMALL when the result and its terminator do not fit,
// EFI_BAD_BUFFER_SIZE when a *CatS destination has no terminator within
// DestMax, EFI_ACCESS_DENIED when source and destination overlap.
// A NULL text reads as empty in the other functions. The number conversions
// skip leading blanks and tabs, take an optional 0x or 0X before hex digits,
// stop at the first character that is not a digit, and give the maximum
// value instead of wrapping when the number does not fit.
#pragma once

#include "uefi/base.h"

UINTN StrLen(const CHAR16 *String);
UINTN StrnLenS(const CHAR16 *String, UINTN MaxSize);
UINTN StrSize(const CHAR16 *String);  // bytes, terminator included
INTN StrCmp(const CHAR16 *First, const CHAR16 *Second);
INTN StrnCmp(const CHAR16 *First, const CHAR16 *Second, UINTN Length);
EFI_STATUS StrCpyS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source);
EFI_STATUS StrnCpyS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source, UINTN Length);
EFI_STATUS StrCatS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source);
EFI_STATUS StrnCatS(CHAR16 *Destination, UINTN DestMax, const CHAR16 *Source, UINTN Length);
CHAR16 *StrStr(const CHAR16 *String, const CHAR16 *SearchString);
UINTN StrDecimalToUintn(const CHAR16 *String);
UINT64 StrDecimalToUint64(const CHAR16 *String);
UINTN StrHexToUintn(const CHAR16 *String);
UINT64 StrHexToUint64(const CHAR16 *String);

UINTN AsciiStrLen(const CHAR8 *String);
UINTN AsciiStrnLenS(const CHAR8 *String, UINTN MaxSize);
UINTN AsciiStrSize(const CHAR8 *String);
INTN AsciiStrCmp(const CHAR8 *First, const CHAR8 *Second);
INTN AsciiStrnCmp(const CHAR8 *First, const CHAR8 *Second, UINTN Length);
INTN AsciiStriCmp(const CHAR8 *First, const CHAR8 *Second);
EFI_STATUS AsciiStrCpyS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source);
EFI_STATUS AsciiStrnCpyS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source, UINTN Length);
EFI_STATUS AsciiStrCatS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source);
EFI_STATUS AsciiStrnCatS(CHAR8 *Destination, UINTN DestMax, const CHAR8 *Source, UINTN Length);
CHAR8 *AsciiStrStr(const CHAR8 *String, const CHAR8 *SearchString);
UINTN AsciiStrDecimalToUintn(const CHAR8 *String);
UINT64 AsciiStrDecimalToUint64(const CHAR8 *String);
UINTN AsciiStrHexToUintn(const CHAR8 *String);
UINT64 AsciiStrHexToUint64(const CHAR8 *String);

// Width conversion; UTF-16 to ASCII keeps the low byte of each character.
EFI_STATUS UnicodeStrToAsciiStrS(const CHAR16 *Source, CHAR8 *Destination, UINTN DestMax);
EFI_STATUS AsciiStrToUnicodeStrS(const CHAR8 *Source, CHAR16 *Destination, UINTN DestMax);

CHAR16 CharToUpper(CHAR16 Char);
CHAR8 AsciiCharToUpper(CHAR8 Char);
