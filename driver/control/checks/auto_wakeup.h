// The real-time clock alarm that wakes a machine shut down after the flash.
#pragma once

#include "uefi/base.h"

// TRUE when the alarm was set.
BOOLEAN SetAutoWakeup(UINT32 Seconds);
