// The EC image of "-extec:" written through the firmware.
#pragma once

#include "uefi/base.h"

BOOLEAN UpdateExternalEcInCommandLine();
