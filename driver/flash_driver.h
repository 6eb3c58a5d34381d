// The driver image's entry point and unload handler.
#pragma once

#include "uefi/system_table.h"

extern "C" EFI_STATUS EFIAPI FlashDriverEntryPoint(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
// Releases the run's buffers and removes the driver's protocols; always
// EFI_SUCCESS.
EFI_STATUS EFIAPI FlashDriverUnload(EFI_HANDLE ImageHandle);
