// EFI Component Name protocol (ISO 639-2 language codes).
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID gEfiComponentNameProtocolGuid = {
    0x107A772C, 0xD5E1, 0x11D4, {0x9A, 0x46, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

struct EFI_COMPONENT_NAME_PROTOCOL {
  EFI_STATUS(EFIAPI *GetDriverName)(EFI_COMPONENT_NAME_PROTOCOL *This, CHAR8 *Language, CHAR16 **DriverName);
  EFI_STATUS(EFIAPI *GetControllerName)(EFI_COMPONENT_NAME_PROTOCOL *This, EFI_HANDLE ControllerHandle,
                                         EFI_HANDLE ChildHandle, CHAR8 *Language, CHAR16 **ControllerName);
  CHAR8 *SupportedLanguages;
};

// A row of a Unicode string table (LookupUnicodeString); ended by NULL, NULL.
struct EFI_UNICODE_STRING_TABLE {
  CHAR8 *Language;
  CHAR16 *UnicodeString;
};
