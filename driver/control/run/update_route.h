// The write route of a shell-mode BIOS update, chosen by the kind of
// platform and the kind of image: secure capsule (48h), PFAT (42h), OEM
// secure flash (4Ch) or the block update (15h).
#pragma once

#include "uefi/base.h"

// The first route that applies, and its result.
BOOLEAN RunUpdateRoute(const UINT8 *Image, UINT32 Size);
