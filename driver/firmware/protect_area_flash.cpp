/*
 * Keeps whether "-pbi:" was given and its region type, exactly as the last SetPbiCommand call set
 * them.
 */
#include "firmware/protect_area_flash.h"

static UINT8 ProtectAreaTypeOption = 0xFF;
static UINT8 PbiCommandGiven = 0;

VOID SetPbiCommand(UINT8 Given, UINT8 RegionType) {
  PbiCommandGiven = Given;
  ProtectAreaTypeOption = RegionType;
}

UINT8 IsPbiCommand() { return PbiCommandGiven; }

UINT8 GetProtectAreaTypeOption() { return ProtectAreaTypeOption; }
