// The power check before a flash: AC adapter and battery.
#pragma once

#include "uefi/base.h"

// FALSE when power is insufficient (a box has been shown).
BOOLEAN CheckPowerStatus();
