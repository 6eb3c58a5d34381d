// Region types of the ROM maps, their names, and the types that the
// force-flash options let the update write.
#pragma once

#include "uefi/base.h"

enum RomRegionType : UINT8 {
  ROM_REGION_PEI = 0x00,
  ROM_REGION_MICROCODE = 0x01,
  ROM_REGION_VARIABLE = 0x02,
  ROM_REGION_DXE = 0x03,
  ROM_REGION_EC = 0x04,
  ROM_REGION_LOGO = 0x05,
  ROM_REGION_NV_STORAGE = 0x06,
  ROM_REGION_PASSWORD = 0x0F,
  ROM_REGION_OEM_NVS = 0x10,
  ROM_REGION_FACTORY_COPY = 0x16,
  ROM_REGION_PRIVATE = 0xFE,
  ROM_REGION_END = 0xFF,
};

// The type's name; the empty text for an unlisted type.
const CHAR16 *GetRomRegionTypeName(UINT8 Type);

// Protection regions of a type whose entry is 1 are not held back.
extern UINT8 SkipRegionTypes[256];
VOID SetSkipRegionType(UINT8 Type);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRomRegionTypesAtLoad();
