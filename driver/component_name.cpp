/*
 * Provides the driver's EFI Component Name protocol record. Driver names are looked up by language
 * code in a one-entry table, and controller names are never offered.
 */
#include "component_name.h"

#include "uefi/string_table.h"

namespace {

CHAR8 SupportedLanguages[] = "eng";
CHAR8 EnglishLanguage[] = "eng";
CHAR16 DriverVersionName[] = u"1.00.42.00";

// The NULL pair ends the table that LookupUnicodeString searches for the requested language.
EFI_UNICODE_STRING_TABLE DriverNameTable[] = {
    {EnglishLanguage, DriverVersionName},
    {NULL, NULL},
};

}  // namespace

EFI_COMPONENT_NAME_PROTOCOL gFlashComponentName = {
    &FlashComponentNameGetDriverName,
    &FlashComponentNameGetControllerName,
    SupportedLanguages,
};

EFI_STATUS EFIAPI FlashComponentNameGetDriverName(EFI_COMPONENT_NAME_PROTOCOL *, CHAR8 *Language,
                                                  CHAR16 **DriverName) {
  return LookupUnicodeString(Language, SupportedLanguages, DriverNameTable, DriverName);
}

EFI_STATUS EFIAPI FlashComponentNameGetControllerName(EFI_COMPONENT_NAME_PROTOCOL *, EFI_HANDLE, EFI_HANDLE, CHAR8 *,
                                                      CHAR16 **) {
  return EFI_UNSUPPORTED;
}
