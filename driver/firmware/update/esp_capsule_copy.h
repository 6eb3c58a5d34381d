// The secure capsule left as a file on the EFI system partition, so that a
// firmware that takes capsules from there finds it after a reset: the
// volume found by [SecureUpdate] DeviceOrder, the maker's folder under
// "\EFI", the file written and read back, up to three times.
#pragma once

#include "uefi/base.h"
#include "uefi/protocols/simple_file_system.h"

// The whole route; FALSE ends the secure flash before any 48h call.
BOOLEAN DoSecureFlashViaEsp(const UINT8 *Capsule, UINT32 Size);

// Chooses the volume and keeps its root (replacing the one kept before).
BOOLEAN FindEspFileHandle();
BOOLEAN FindEspOnEmmc(UINTN Count, const EFI_HANDLE *Handles, UINTN *Index);
BOOLEAN FindEspOnMessagingDevice(UINTN Count, const EFI_HANDLE *Handles, UINT8 SubType, UINTN *Index);
// The root of the chosen volume; NULL before a volume was chosen.
EFI_FILE_PROTOCOL *GetEspRoot();

BOOLEAN CreateEspDirectory();
BOOLEAN DeleteEspCapsuleFile();
BOOLEAN CopyCapsuleFileToEsp(const UINT8 *Capsule, UINT32 Size);
BOOLEAN WriteEspCapsuleFile(const UINT8 *Capsule, UINT32 Size);
// The file's size, and with Buffer its bytes in a new AllocateZeroMemory
// block the caller frees.
BOOLEAN ReadEspCapsuleFile(UINT8 **Buffer, UINT32 *Size);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetEspVolumeSearchAtLoad();
