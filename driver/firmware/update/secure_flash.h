// Secure flash through the firmware (ZENTI 48h): whether the platform only
// takes signed capsules, and whether the run handed the BIOS over.
#pragma once

#include "uefi/base.h"

// 1 on a secure platform; asked once per driver life.
UINT8 IsSecurePlatform();
// 1 after the BIOS was handed to the firmware as a secure capsule.
UINT8 IsSecureFlashDone();
// [SecureUpdate] viaESP: the capsule goes to the EFI system partition.
VOID SetSecureFlashViaEsp(UINT8 ViaEsp);
// The secure-capsule route of a capsule given as the input image.
BOOLEAN FuncUpdate_via48h(const UINT8 *Capsule, UINT32 Size);
