// ASCII and UTF-16 string helpers. Lengths are in characters; NULL texts count
// as empty. Helpers that copy into an output take its size in characters
// (terminator included) and never write past it.
#pragma once

#include "uefi/base.h"

BOOLEAN IsAsciiStringEmpty(const CHAR8 *Text);
BOOLEAN IsUnicodeStringEmpty(const CHAR16 *Text);
UINT32 GetAsciiStringLength(const CHAR8 *Text);
UINT32 GetUnicodeStringLength(const CHAR16 *Text);

// A-Z as a-z, every other character as it is.
template <typename C>
constexpr C FoldAsciiCase(C Char) {
  return (Char >= 'A' && Char <= 'Z') ? static_cast<C>(Char - 'A' + 'a') : Char;
}

// Compare modes: exact, or with A-Z folded to a-z (callers pass 2).
inline constexpr UINT8 COMPARE_EXACT = 1;
inline constexpr UINT8 COMPARE_IGNORE_CASE = 2;
// Count -1: whole strings (different lengths are unequal). Otherwise the
// first Count characters, terminators compared like characters, so
// "literal length + 1" asks for the whole word and "literal length" for a
// prefix. Count 0 is TRUE.
BOOLEAN CompareAsciiStringN(UINT8 Mode, const CHAR8 *A, const CHAR8 *B, INT32 Count);
BOOLEAN CompareUnicodeStringN(UINT8 Mode, const CHAR16 *A, const CHAR16 *B, INT32 Count);

// In place, A-Z only.
void AsciiStrToLower(CHAR8 *Text);
void AsciiStrToUpper(CHAR8 *Text);
// In place: drops the run of C at the start (moving the rest up) and at the end.
void TrimAsciiChar(CHAR8 *Text, CHAR8 C);

// New tracked copy in *Copy; FALSE for NULL arguments or no memory.
BOOLEAN AsciiStrDup(const CHAR8 *Text, CHAR8 **Copy);
// Replaces every (non-overlapping) Old by New in *Text. A longer result
// replaces *Text by a new tracked block (the old text stays its owner's);
// otherwise the text is rewritten in place. Returns the number replaced.
UINT32 ReplaceAsciiSubString(CHAR8 **Text, const CHAR8 *Old, const CHAR8 *New);
// New tracked copy of a platform.ini value without its surrounding quotes
// and with the two-character escapes \r and \n made CR and LF; NULL on failure.
CHAR8 *ParseIniStringValue(const CHAR8 *Value);

// Low byte of each character, at most 1024 characters and never more than
// DestinationSize - 1, then a NUL. Nothing for NULL pointers or size 0.
inline constexpr UINT32 UNICODE_TO_ASCII_MAX = 1024;
void UnicodeToAscii(const CHAR16 *Source, CHAR8 *Destination, UINT32 DestinationSize);

// Copies everything after the first C to Out (terminated). FALSE, with Out
// untouched, when C does not occur or the rest does not fit in OutSize.
BOOLEAN GetTextAfterChar(const CHAR16 *Text, CHAR16 C, CHAR16 *Out, UINT32 OutSize);
BOOLEAN GetTextAfterColon(const CHAR16 *Text, CHAR16 *Out, UINT32 OutSize);
BOOLEAN GetTextAfterEqualSign(const CHAR16 *Text, CHAR16 *Out, UINT32 OutSize);

// The part of Path after its last '\', cut at its first '.'. FALSE for NULL
// arguments or when it does not fit in OutSize.
BOOLEAN GetFileBaseName(const CHAR16 *Path, CHAR16 *Out, UINT32 OutSize);
