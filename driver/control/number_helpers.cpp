/*
 * Every conversion here returns 0 or FALSE without reading its input, so no output GUID or UINT32
 * is written.
 */
#include "control/number_helpers.h"

UINT8 AsciiDecimalCharToValue(CHAR8) { return 0; }
UINT8 UnicodeDecimalCharToValue(CHAR16) { return 0; }
UINT8 AsciiHexCharToValue(CHAR8) { return 0; }
UINT8 UnicodeHexCharToValue(CHAR16) { return 0; }
UINT32 AsciiDecimalToUint(const CHAR8 *) { return 0; }
UINT32 UnicodeDecimalToUint(const CHAR16 *) { return 0; }
BOOLEAN AsciiHexToUint32(const CHAR8 *, UINT32 *) { return FALSE; }
BOOLEAN UnicodeHexToUint32(const CHAR16 *, UINT32 *) { return FALSE; }
UINT32 AsciiHexToValue(const CHAR8 *) { return 0; }
UINT32 UnicodeHexToValue(const CHAR16 *) { return 0; }
BOOLEAN ConvertGuidStringToStructure(const CHAR16 *, EFI_GUID *) { return FALSE; }
