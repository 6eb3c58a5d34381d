// The driver's EFI Component Name protocol record.
#pragma once

#include "uefi/protocols/component_name.h"

extern EFI_COMPONENT_NAME_PROTOCOL gFlashComponentName;

// "1.00.42.00" for "eng"; EFI_UNSUPPORTED for other languages;
// EFI_INVALID_PARAMETER for a NULL language or output.
EFI_STATUS EFIAPI FlashComponentNameGetDriverName(EFI_COMPONENT_NAME_PROTOCOL *This, CHAR8 *Language,
                                                  CHAR16 **DriverName);
// The driver names no controllers: EFI_UNSUPPORTED always.
EFI_STATUS EFIAPI FlashComponentNameGetControllerName(EFI_COMPONENT_NAME_PROTOCOL *This, EFI_HANDLE ControllerHandle,
                                                      EFI_HANDLE ChildHandle, CHAR8 *Language,
                                                      CHAR16 **ControllerName);
