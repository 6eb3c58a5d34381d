// The checks of the shell update body before a BIOS route is chosen: the
// limits of a secure-flash platform and the firmware's own verdict.
#pragma once

#include "uefi/base.h"

// Secure-flash limits on the options and the kind of image; prints its
// refusal.
BOOLEAN LimitationCheck();
// The firmware's verdict on the image (on the BIOS slot of a secure capsule).
BOOLEAN SpecificCheckByBios(const UINT8 *Image, UINT32 Size);
