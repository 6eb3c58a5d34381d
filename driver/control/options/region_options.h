// Which flash-descriptor regions an update covers: the region options and
// [Region], joined into RegionSetting; the region-size check and the region
// copy of the region routes.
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

// TRUE when the new image's region size fits every selected region of the
// board's descriptor map (prints a warning for the first that does not).
BOOLEAN CheckRegionSize(UINT32 NewSize);
// Copies Size bytes of region data into the ROM-sized image at the offset of
// the first selected region; FALSE (nothing copied) when no such region is
// known or the data would run past the ROM.
BOOLEAN CopyRegionToImage(UINT8 *Image, const UINT8 *Data, UINT32 Size);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRegionOptionsAtLoad();
