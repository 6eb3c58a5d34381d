// The EC update through the firmware (ZENTI 20h, 21h).
#pragma once

#include "uefi/base.h"

// Writes the kept EC image: in one call (SingleCall 1) or block by block.
BOOLEAN UpdateEc(UINT8 SingleCall);
