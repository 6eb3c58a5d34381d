// The options that make the input an EC image alone.
#pragma once

#include "uefi/base.h"

// "-ec" (in one call) and "-ecp" (block by block): FALSE when the input
// carries a BIOS image.
BOOLEAN IsEcCommand();
BOOLEAN IsEcpCommand();
