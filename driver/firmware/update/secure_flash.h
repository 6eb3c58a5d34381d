// Secure flash through the firmware (ZENTI 48h): whether the platform only
// takes signed capsules, the hand-over of a capsule with its after-flash
// action, and the shell route of a secure capsule image.
#pragma once

#include "uefi/base.h"

// 1 on a secure platform; the probe is sent once per driver life, with the
// ESP request already set.
UINT8 IsSecurePlatform();
BOOLEAN SMI_IsSecurePlatform();
// 1 after the BIOS was handed to the firmware as a secure capsule.
UINT8 IsSecureFlashDone();
// [SecureUpdate] viaESP: the capsule goes to the EFI system partition.
VOID SetSecureFlashViaEsp(UINT8 ViaEsp);

// Hands one capsule over and keeps the firmware's after-flash action.
BOOLEAN SMI_SecureCapsuleFlash(const UINT8 *Capsule, UINT32 Size);
// The CompleteAction of the finished hand-over: the firmware's action (or
// [FlashSecureBIOSOverride] Action) mapped, then -r, -s and -n.
UINT8 ApplyFlashSecureBiosOverride();
// The CompleteAction for a 48h (and 4Ch) after-flash action.
UINT8 MapSecureFlashAction(UINT8 FirmwareAction);
// The hand-over with its optional ESP copy; sets the completion on success.
BOOLEAN FuncUpdate_secureFD(const UINT8 *Capsule, UINT32 Size);

// The secure-capsule route of a capsule given as the input image: checked
// and handed over on a secure platform, its BIOS image written block by
// block on a legacy one.
BOOLEAN FuncUpdate_via48h(const UINT8 *Capsule, UINT32 Size);
// The size checks of the capsule's BIOS image (whole ROM / region image).
BOOLEAN FuncSize_entire48h(const UINT8 *Image, UINT32 Size);
BOOLEAN FuncSize_region48h(const UINT8 *Image, UINT32 Size);

// Back to the values the driver image holds at load (ResetLoadState), one
// per file of this module.
VOID ResetSecureCapsuleRouteAtLoad();
VOID ResetSecureFlashAtLoad();
