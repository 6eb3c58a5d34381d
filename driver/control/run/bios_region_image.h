// Whether an input image is the BIOS region of the flash descriptor alone,
// not a whole ROM: such an image selects the BIOS region by itself.
#pragma once

#include "uefi/base.h"

// TRUE when the image's BIOS size (its BIOS slot, its PFAT blocks, or the
// image itself) is that of the board's BIOS region and not the ROM size.
BOOLEAN IsBiosRegionOnlyImg(const UINT8 *Image, UINT32 Size);
