// The volume the driver reads and writes: the one the front end was loaded
// from, or a fallback (the first USB volume, else the first volume).
#pragma once

#include "uefi/protocols/simple_file_system.h"

// By-name export: the front end's own image handle; opens its volume.
VOID EFIAPI SetImageHandle(EFI_HANDLE ImageHandle);
// Opens the root of the volume the stored launcher image was loaded from.
VOID SetFileHandle_Launcher();
VOID SetRootDirectory(EFI_FILE_PROTOCOL *Root);
// The root directory, opening the fallback volume first when none is open;
// NULL when no volume can be opened.
EFI_FILE_PROTOCOL *GetRootDirectory();
VOID OpenDefaultVolume();
// Index of the first handle whose device path holds a messaging node of the
// given sub-type.
BOOLEAN FindUsbDeviceHandle(UINTN Count, const EFI_HANDLE *Handles, UINT8 SubType, UINTN *Index);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetVolumeAtLoad();
