// Gives every slot record of the driver, found or placeholder, its own
// signature; the last step of the initialisation.
#pragma once

#include "uefi/base.h"

VOID SetImageSlotSignatures();
