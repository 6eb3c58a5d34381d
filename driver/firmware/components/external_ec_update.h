// The EC of a board whose EC firmware lives in the shared flash (the EC
// region of the descriptor map): the image is checked against the region
// and, on one vendor, by the firmware (45h), then laid over the region's
// blocks by the ROM block write with every other block protected.
#pragma once

#include "uefi/base.h"

// The image over the unprotected blocks of the block table, from its first
// byte, between the hook points of a ROM write; the caller has protected
// every block outside the EC region.
BOOLEAN UpdateExternalEcMain(const UINT8 *Image, UINT32 Size);
// The image against the EC region of the board's 17h map (read before) and,
// where the vendor rules say so, its version trailer (the last 256 bytes)
// against the firmware's judgement. Prints the reason of a refusal.
BOOLEAN IsEcAllowToUpdate(const UINT8 *Image, UINT32 Size);
