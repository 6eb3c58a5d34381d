// The EC update over the EC region of the shared flash, for the "-extec:"
// command and a capsule without BIOS: the region selection narrowed to the
// EC region, every other block protected, then the firmware's EC write.
#pragma once

#include "uefi/base.h"

// Pause: wait for a key after a failed write (capsule mode). The block
// protection set here stays in the block table.
BOOLEAN UpdateExternalEc(const UINT8 *Image, UINT32 Size, UINT8 Pause);
