// Which blocks of an EC image a block-by-block write sends: every block,
// less those the [UpdateEC] protect mask keeps (its meaning flipped by
// -ec_crisis), and which of them goes last.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 MAX_EC_BLOCKS = 255;  // the block count is 8 bits

struct EcBlockPlan {
  UINT32 BlockSize;  // bytes
  UINT8 Skip[MAX_EC_BLOCKS + 1];  // 1: the block is not written
  UINT8 BlockCount;
  UINT8 LastIndex;  // the highest block to be written
  UINT8 WriteCount;  // blocks to be written
};

// From [UpdateEC] EC_BlockSize, EnableECProtectMask, ProtectMaskBitCount and
// MaskByte0-31. FALSE without a plan record, for a block size of 0 and for
// an image of more than 255 blocks.
BOOLEAN BuildEcBlockPlan(UINT32 EcSize, EcBlockPlan *Plan);
