/*
 * Every string helper here ignores its arguments and returns a fixed result. The emptiness tests
 * report TRUE, the lengths and the replacement count are 0, and the comparisons, duplication and
 * text extraction report FALSE. The INI value parser returns NULL, and the case, trim and
 * conversion helpers leave their buffers untouched.
 */
#include "control/string_helpers.h"

BOOLEAN IsAsciiStringEmpty(const CHAR8 *) { return TRUE; }
BOOLEAN IsUnicodeStringEmpty(const CHAR16 *) { return TRUE; }
UINT32 GetAsciiStringLength(const CHAR8 *) { return 0; }
UINT32 GetUnicodeStringLength(const CHAR16 *) { return 0; }
BOOLEAN CompareAsciiStringN(UINT8, const CHAR8 *, const CHAR8 *, INT32) { return FALSE; }
BOOLEAN CompareUnicodeStringN(UINT8, const CHAR16 *, const CHAR16 *, INT32) { return FALSE; }
void AsciiStrToLower(CHAR8 *) {}
void AsciiStrToUpper(CHAR8 *) {}
void TrimAsciiChar(CHAR8 *, CHAR8) {}
BOOLEAN AsciiStrDup(const CHAR8 *, CHAR8 **) { return FALSE; }
UINT32 ReplaceAsciiSubString(CHAR8 **, const CHAR8 *, const CHAR8 *) { return 0; }
CHAR8 *ParseIniStringValue(const CHAR8 *) { return nullptr; }
void UnicodeToAscii(const CHAR16 *, CHAR8 *, UINT32) {}
BOOLEAN GetTextAfterChar(const CHAR16 *, CHAR16, CHAR16 *, UINT32) { return FALSE; }
BOOLEAN GetTextAfterColon(const CHAR16 *, CHAR16 *, UINT32) { return FALSE; }
BOOLEAN GetTextAfterEqualSign(const CHAR16 *, CHAR16 *, UINT32) { return FALSE; }
BOOLEAN GetFileBaseName(const CHAR16 *, CHAR16 *, UINT32) { return FALSE; }
