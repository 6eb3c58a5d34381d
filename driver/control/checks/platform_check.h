// The model name and BIOS version check before a BIOS update: the image's
// identity, its display beside the board's, the checks that are due, and
// the firmware's own acceptance of the image when the model check is off.
#pragma once

#include "uefi/base.h"

// Takes the image's model name and BIOS version; FALSE without a BVDT.
BOOLEAN SetBvdtInfo_FD(const UINT8 *Image, UINT32 Size);
// The current and new model name and version lines of the shell run.
VOID ShowBiosModelAndVersion();
// The same lines in a capsule run, always shown, and a blank line.
VOID ShowBiosModelAndVersionUefi();
// The whole check of the shell run; prints its own refusals.
BOOLEAN Func_PlatformCheck(const UINT8 *Image, UINT32 Size);
// TRUE when the model check is due; otherwise the firmware's verdict on the
// image (ZENTI 1Bh).
BOOLEAN VerifyImageIfModelCheckOff(const UINT8 *Image, UINT32 Size);
