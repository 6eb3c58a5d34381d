// Unicode string table lookup (Component Name).
#pragma once

#include "uefi/protocols/component_name.h"

// EFI_INVALID_PARAMETER for a NULL language, table or output; EFI_UNSUPPORTED
// when the language is not among SupportedLanguages (3-character ISO 639-2
// codes) or has no row; EFI_SUCCESS with the row's text otherwise.
EFI_STATUS LookupUnicodeString(const CHAR8 *Language, const CHAR8 *SupportedLanguages,
                               const EFI_UNICODE_STRING_TABLE *UnicodeStringTable, CHAR16 **UnicodeString);
