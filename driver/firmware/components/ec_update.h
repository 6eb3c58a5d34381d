// The EC update through the firmware: the kept EC image in one 20h call or
// block by block by the [UpdateEC] plan, with its progress line and reports.
#pragma once

#include "uefi/base.h"

// Writes the kept EC image: in one call (SingleCall 1) or block by block.
BOOLEAN UpdateEc(UINT8 SingleCall);
BOOLEAN WriteEcSingleBlock(UINT32 EcSize);
// Blocks written before a failure stay written.
BOOLEAN WriteEcBlockByBlock(UINT32 EcSize);
