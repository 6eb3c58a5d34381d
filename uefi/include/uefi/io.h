// The hardware seam of the UEFI layer: I/O ports and the time-stamp counter.
// uefi/x64/ implements them with the instructions; the host build links the
// simulated platform's versions instead.
#pragma once

#include "uefi/base.h"

UINT8 IoRead8(UINTN Port);
UINT16 IoRead16(UINTN Port);
UINT32 IoRead32(UINTN Port);
UINT8 IoWrite8(UINTN Port, UINT8 Value);
UINT16 IoWrite16(UINTN Port, UINT16 Value);
UINT32 IoWrite32(UINTN Port, UINT32 Value);
UINT64 AsmReadTsc();
