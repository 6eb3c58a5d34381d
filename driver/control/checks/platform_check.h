// The model name and BIOS version check before a BIOS update: the
// anti-theft marker, the model check, the firmware's veto and the version
// comparison; and the firmware's own acceptance of the image when the model
// check is off.
#pragma once

#include "control/checks/image_platform_info.h"
#include "uefi/base.h"

// The whole check of the shell run; prints its own refusals.
BOOLEAN Func_PlatformCheck(const UINT8 *Image, UINT32 Size);
// TRUE when the model check is due; otherwise the firmware's verdict on the
// image (ZENTI 1Bh).
BOOLEAN VerifyImageIfModelCheckOff(const UINT8 *Image, UINT32 Size);
// TRUE when the anti-theft marker "pTA$" stands anywhere in the image.
BOOLEAN IsAtpSignatureInImage(const UINT8 *Image, UINT32 Size);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetPlatformCheckAtLoad();
