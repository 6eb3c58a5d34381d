// The platform ROM map (ZENTI 12h): private regions, kept unwritten unless
// the ALP rule or private-region movement applies, and typed protection
// regions, kept unless an option or setting lets the update write them. The
// map in use may instead come from the image's own region map.
#pragma once

#include "uefi/base.h"

struct PrivateRegionEntry {
  UINT32 Start;  // physical address of the region's first byte
  UINT32 Size;
} __attribute__((packed));
static_assert(sizeof(PrivateRegionEntry) == 8);

struct ProtectRegionEntry {
  UINT8 Type;  // RomRegionType
  UINT32 Start;
  UINT32 Size;
} __attribute__((packed));
static_assert(sizeof(ProtectRegionEntry) == 9);

inline constexpr UINT32 ROM_MAP_MAX_ENTRIES = 100;
inline constexpr UINT32 PRIVATE_LIST_BUFFER_SIZE = 801;
inline constexpr UINT32 PROTECT_LIST_BUFFER_SIZE = 901;
inline constexpr UINT32 PRIVATE_LIST_END = 0x000000FF;  // Start of the entry after the last

struct RomMapRequest {
  UINT8 *PrivateList;  // 801 bytes
  UINT8 *ProtectList;  // 901 bytes
};
struct RomMapAnswer {
  UINT8 Status;
  UINT8 *PrivateList;  // NULL: filled with the request's
  UINT8 *ProtectList;
};

BOOLEAN Zenti_12h(RomMapRequest *Request, RomMapAnswer *Answer);
// Reads 12h into fresh lists and keeps them as the platform ROM map.
BOOLEAN SMI_GetPlatformRomMap();
// Takes ownership of both lists (allocated by AllocateZeroMemory) and logs
// them; lists kept before are freed.
VOID SetPlatformRomMapCache(UINT32 PrivateCount, PrivateRegionEntry *PrivateList, UINT32 ProtectCount,
                            ProtectRegionEntry *ProtectList);

// Each out may be NULL. A list asked for is a new allocation (the caller
// frees it with FreeMemory), also when its count is 0. FALSE when memory runs
// out; nothing is then handed out.
BOOLEAN GetPlatformRomMapCopy(UINT32 *PrivateCount, PrivateRegionEntry **PrivateList, UINT32 *ProtectCount,
                              ProtectRegionEntry **ProtectList);
// The same four built from the image's region map: type FEh entries are
// private regions, all others protection regions.
BOOLEAN GetBvdtRomMap(UINT32 *PrivateCount, PrivateRegionEntry **PrivateList, UINT32 *ProtectCount,
                      ProtectRegionEntry **ProtectList);
// The image's map when [ForceFlash] UseBvdtRomMap is 1 and one is loaded,
// else the platform's.
BOOLEAN GetRomMapInUse(UINT32 *PrivateCount, PrivateRegionEntry **PrivateList, UINT32 *ProtectCount,
                       ProtectRegionEntry **ProtectList);

// Protection regions of a type in the map in use.
UINT8 CountProtectRegionsOfType(UINT8 Type);
// The Index-th (from 0) protection region of that type; outs may be NULL.
BOOLEAN GetSpecifyProtectArea(UINT8 Type, UINT8 Index, UINT32 *Start, UINT32 *Size);

// The tables of -priv and -pq on the console, and the same in the log. A NULL
// list is the kept 12h list.
VOID ShowPrivateRegionMap(const PrivateRegionEntry *List, UINT32 Count);
VOID ShowProtectionRegionMap(const ProtectRegionEntry *List, UINT32 Count);
VOID LogPrivateRegionMap(const PrivateRegionEntry *List, UINT32 Count);
VOID LogProtectionRegionMap(const ProtectRegionEntry *List, UINT32 Count);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRomMapAtLoad();
