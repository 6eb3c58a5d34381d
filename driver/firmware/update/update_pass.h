// One pass of the block update over the whole block table: an optional
// [PreFlash] erase, every unprotected block through SMI_WriteRom, the blocks
// of the version table ("$BVDT") last, with the progress bar, the progress
// reports and the block action log.
#pragma once

#include "uefi/base.h"

// Image: the ROM-layout image, byte k for flash address RomBase + k (ROM
// size bytes are read). Blocks written before a failure stay written.
BOOLEAN UpdateProcEntire(const UINT8 *Image);
