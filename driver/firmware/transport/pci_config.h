// One 32-bit PCI configuration read through the PCI Root Bridge I/O protocol.
#pragma once

#include "uefi/base.h"

BOOLEAN ReadPciValue(UINT8 Bus, UINT8 Device, UINT8 Function, UINT8 Register, UINT32 *Value);
