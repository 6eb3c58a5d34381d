// The "-pbi:" option: whether it was given and the protection region type
// it names. The protect-area flash reads it, and so does the update pass,
// which erases nothing else while it is given.
#pragma once

#include "uefi/base.h"

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType);
UINT8 IsPbiCommand();
// The region type "-pbi:" named; FFh until it is given.
UINT8 GetProtectAreaTypeOption();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetProtectAreaOptionAtLoad();
