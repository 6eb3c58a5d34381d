// Protect-area flash ("-pbi:"): writes one protection region of the flash.
#pragma once

#include "uefi/base.h"

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType);
UINT8 IsPbiCommand();
// The region type "-pbi:" named; FFh until it is given.
UINT8 GetProtectAreaTypeOption();
