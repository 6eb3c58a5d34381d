// Which flash-descriptor regions an update covers: the region options and
// [Region], joined into RegionSetting, which the region routes and the block
// protection of a region update read.
#pragma once

#include "uefi/base.h"

enum RegionSettingBit : UINT8 {
  REGION_BIT_BIOS = 0x01,
  REGION_BIT_GBE = 0x02,
  REGION_BIT_ME = 0x04,
  REGION_BIT_DESCRIPTOR = 0x08,
  REGION_BIT_PLATFORM_DATA = 0x10,
  REGION_BIT_EC = 0x20,
};

VOID SetBiosRegionCommand();
UINT8 IsBiosRegionCommand();
VOID SetRegionSetting();
VOID SetEcRegionOnly();
VOID ClearMeRegionSetting();
UINT8 GetRegionSetting();
VOID LogRegionSetting();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRegionOptionsAtLoad();
