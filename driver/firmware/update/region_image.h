// An image of the selected flash-descriptor regions (the region selection of
// the options) against the board's descriptor map: whether its size fits the
// selected regions, and where it goes in the ROM-sized update image.
#pragma once

#include "uefi/base.h"

// TRUE when the new image's region size fits every selected region of the
// board's descriptor map (prints a warning for the first that does not).
BOOLEAN CheckRegionSize(UINT32 NewSize);
// Copies Size bytes of region data into the ROM-sized image at the offset of
// the first selected region; FALSE (nothing copied) when no such region is
// known or the data would run past the ROM.
BOOLEAN CopyRegionToImage(UINT8 *Image, const UINT8 *Data, UINT32 Size);
