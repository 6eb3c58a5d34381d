// The image's view of the platform: system table, boot and runtime services.
#pragma once

#include "uefi/system_table.h"

extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE *gST;
extern EFI_BOOT_SERVICES *gBS;
extern EFI_RUNTIME_SERVICES *gRT;

// What the platform's library constructors do before an entry point runs.
void UefiLibInitialize(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
