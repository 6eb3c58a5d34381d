// Protect-area flash ("-pbi:"): writes one protection region of the flash.
#pragma once

#include "uefi/base.h"

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType);
UINT8 IsPbiCommand();
// The region type "-pbi:" named; FFh until it is given.
UINT8 GetProtectAreaTypeOption();
// Writes the file into the first protection region of that type, and
// nothing else of the flash.
BOOLEAN FlashProtectAreaOnly(const UINT8 *File, UINT32 Size);
