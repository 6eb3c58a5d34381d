// How an input image is laid out in the UpdateBuffer as a full ROM image:
// a whole-ROM image (with an optional EC part before it) or the image of the
// selected flash-descriptor regions. Both then mark the blocks that stay
// unwritten.
#pragma once

#include "uefi/base.h"

// Image of at least ROM size: the last ROM-size bytes are the flash, the
// bytes before them the EC part.
BOOLEAN FuncSize_entire(UINT8 *UpdateBuffer, const UINT8 *Image, UINT32 Size);
// Image below ROM size: the selected regions, with the BIOS region after an
// optional EC part.
BOOLEAN FuncSize_region(UINT8 *UpdateBuffer, const UINT8 *Image, UINT32 Size);
