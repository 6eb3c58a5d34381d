// The region map a BIOS image may carry after its "$ZENTI" tag: the protect
// and private regions of the new image, kept in one module-wide map that the
// block-table rules and region movement read beside the firmware's maps.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 BVDT_REGION_MAP_MAX_ENTRIES = 200;

// One entry of the map inside an image, directly after the tag.
struct BvdtRegionItem {
  UINT8 Type;    // RomRegionType; FEh private region, FFh ends the list
  UINT32 Start;  // flash address
  UINT32 Size;
  UINT8 Action;  // shown in the listings only
} __attribute__((packed));
static_assert(sizeof(BvdtRegionItem) == 10);

// Four parallel arrays; entry i is Type[i], Start[i] .. End[i] (inclusive),
// Action[i] for i < Count.
struct BvdtRegionMap {
  UINT8 Type[BVDT_REGION_MAP_MAX_ENTRIES];
  UINT32 Start[BVDT_REGION_MAP_MAX_ENTRIES];
  UINT32 End[BVDT_REGION_MAP_MAX_ENTRIES];  // Start + Size - 1
  UINT8 Action[BVDT_REGION_MAP_MAX_ENTRIES];
  UINT32 Count;
  UINT8 Loaded;  // set by the first load that finds the tag, never cleared
};

// Reads the image's map into the module map (each load replaces the entries).
// FALSE, silently, when the image has no "$ZENTI" tag; the map is then empty
// but the loaded flag keeps its value. Entries cut off by the image's end are
// not read; an end past 4 GiB is clamped to FFFFFFFFh.
BOOLEAN LoadBvdtRegionMap(const VOID *Image, UINT32 Size);
// The module map and its entry count (either out may be NULL). TRUE.
BOOLEAN GetBvdtRegionMap(const BvdtRegionMap **Map, UINT32 *Count);
UINT8 IsBvdtRegionMapLoaded();

// The map as a table on the console, and the same table in the log (level 0)
// answering the entry count.
VOID ShowBvdtRegionMap();
UINT32 LogBvdtRegionMap();
// -pi: reads the file, loads its map and shows it.
BOOLEAN ShowBvdtRegionMapOfFile(const CHAR16 *FileName);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetBvdtRegionMapAtLoad();
