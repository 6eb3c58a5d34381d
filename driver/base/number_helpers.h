// Number and GUID parsing from ASCII and UTF-16 text.
#pragma once

#include "uefi/base.h"

// 0-9 for '0'-'9', else 0.
UINT8 AsciiDecimalCharToValue(CHAR8 C);
UINT8 UnicodeDecimalCharToValue(CHAR16 C);
// 0-15 for hex digits of either case, else 0.
UINT8 AsciiHexCharToValue(CHAR8 C);
UINT8 UnicodeHexCharToValue(CHAR16 C);

// Leading blanks and tabs skipped, digits up to the first non-digit, no
// sign; wraps modulo 2^32; 0 without digits.
UINT32 AsciiDecimalToUint(const CHAR8 *Text);
UINT32 UnicodeDecimalToUint(const CHAR16 *Text);

// Leading blanks and tabs and one "0x" skipped; every remaining character must
// be a hex digit (else FALSE, *Value untouched). Nothing left gives 0; more
// than 8 digits keep the low 32 bits.
BOOLEAN AsciiHexToUint32(const CHAR8 *Text, UINT32 *Value);
BOOLEAN UnicodeHexToUint32(const CHAR16 *Text, UINT32 *Value);
// The value of the two above, or 0 when they fail.
UINT32 AsciiHexToValue(const CHAR8 *Text);
UINT32 UnicodeHexToValue(const CHAR16 *Text);

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" to a GUID. The text is not changed.
BOOLEAN ConvertGuidStringToStructure(const CHAR16 *Text, EFI_GUID *Guid);
