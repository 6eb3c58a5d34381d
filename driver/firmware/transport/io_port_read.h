// One sized I/O-port read (for the [MULTI_FD] conditions).
#pragma once

#include "uefi/base.h"

// Width in bytes: 1, 2 or 4; another width reads nothing and fails.
BOOLEAN ReadIoValue(UINT16 Port, UINT8 Width, UINT32 *Value);
