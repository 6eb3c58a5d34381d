// The whole ROM map (ZENTI 1Eh): the firmware's typed regions of the BIOS
// flash, read once per driver life.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 WHOLE_ROM_MAP_ANSWER_SIZE = 3328;  // 256 items
inline constexpr UINT32 WHOLE_ROM_MAP_MAX_REGIONS = 200;

#pragma pack(push, 1)
struct WholeRomMapItem {
  UINT8 Type;  // FFh ends the list
  UINT32 Start;
  UINT32 Size;
  UINT32 Attributes;
};
static_assert(sizeof(WholeRomMapItem) == 13);

struct WholeRomRegion {
  UINT8 Type;
  UINT32 Offset;  // from the ROM base
  UINT32 Size;
  UINT32 Start;
  UINT32 End;     // start + size - 1
  UINT32 Attributes;
};
static_assert(sizeof(WholeRomRegion) == 21);
#pragma pack(pop)

BOOLEAN Zenti_1Eh(VOID *Buffer, UINT32 Size, UINT8 *Status);
// Decodes the items below Length, skipping invalid ones, into at most 200
// records.
VOID GetWholeRomMapFromBuffer(const UINT8 *Answer, UINT32 Length, WholeRomRegion *Regions, UINT8 *Count);
BOOLEAN FuncGetWholeRomMap();
// Reads the map on the first call; every call hands out the count (0 after a
// failed read) and a copy of the records when asked, and the kept result.
BOOLEAN SMI_GetWholeRomMap(WholeRomRegion *Regions, UINT8 *Count);
VOID LogWholeRomMap();
// The kept table on the console (-pw); nothing is read.
VOID ShowWholeRomMap();
UINT8 CountWholeRomRegions(UINT8 Type);
// The Index-th record (from 0) of that type; a zeroed record and FALSE when
// there is none.
BOOLEAN GetWholeRomRegionByType(UINT8 Type, WholeRomRegion *Region, UINT8 Index);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetWholeRomMapAtLoad();
