// The real-time clock alarm that wakes a machine shut down after the flash.
#pragma once

#include "uefi/base.h"

// Arms the alarm Seconds (taken modulo one day) after the current time; TRUE
// when it was set, FALSE when the after-flash action is not shutdown.
BOOLEAN SetAutoWakeup(UINT32 Seconds);

// CMOS register access through index port 70h and data port 71h.
UINT8 ReadCmos(UINT8 Register);
VOID WriteCmos(UINT8 Register, UINT8 Value);
