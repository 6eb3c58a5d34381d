// The size of the firmware's EC part (ZENTI 21h), against which an EC image
// is checked.
#pragma once

#include "uefi/base.h"

// TRUE when an EC image of this size fits the firmware's EC part.
BOOLEAN SMI_CheckEcPartSize(UINT32 EcSize);
