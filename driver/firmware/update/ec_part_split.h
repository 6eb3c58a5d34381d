// The EC part of an input image: EC firmware that precedes the BIOS data in
// the file, split off by the block-update routes and kept as the run's EC
// image.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 EC_PART_SIZE_LIMIT = 0x200000;

// TRUE when an EC part of this size may go with the BIOS: none without -ecb,
// -ecbp or -eob (or an EC image in the secure capsule), one with them, and
// one the firmware's EC part holds. Prints the size mismatch itself.
BOOLEAN FuncChk_SizeEC(UINT32 EcSize);
