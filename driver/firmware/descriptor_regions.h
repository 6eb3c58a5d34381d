// The flash-descriptor region map of the board (ZENTI 17h) and its lookups.
#pragma once

#include "uefi/base.h"

enum ExternalRegionType : UINT8 {
  EXT_REGION_DESCRIPTOR = 0x00,
  EXT_REGION_BIOS = 0x01,
  EXT_REGION_ME = 0x02,
  EXT_REGION_GBE = 0x03,
  EXT_REGION_PLATFORM_DATA = 0x04,
  EXT_REGION_EC = 0x05,
  EXT_REGION_IGNITION_ME = 0x20,
  EXT_REGION_END = 0xFF,
};

struct ExternalRegionEntry {
  UINT8 Type;
  UINT32 Offset;
  UINT32 Size;
  UINT8 Access;
} __attribute__((packed));
static_assert(sizeof(ExternalRegionEntry) == 10);

struct ExternalRegionSlot {
  UINT32 Offset;
  UINT32 Size;
  UINT8 Access;
} __attribute__((packed));
static_assert(sizeof(ExternalRegionSlot) == 9);

struct ExternalRegionSummary {
  ExternalRegionSlot Descriptor;
  ExternalRegionSlot Bios;
  ExternalRegionSlot Me;
  ExternalRegionSlot Gbe;
  ExternalRegionSlot PlatformData;
  ExternalRegionSlot IgnitionMe;
  ExternalRegionSlot Ec;
} __attribute__((packed));
static_assert(sizeof(ExternalRegionSummary) == 63);

// The one 17h step of a run (Image: the first 4 KiB of an image, or NULL).
BOOLEAN SMI_GetExternalRegionMap(const VOID *Image);
// Copies the board's summary (runs the 17h step first when it has not run).
VOID GetExternalRegionMap(ExternalRegionSummary *Out);
// The first region of that type in the board map; FALSE when there is none.
BOOLEAN GetExternalRegionByType(UINT8 Type, ExternalRegionSlot *Out);
BOOLEAN HasIgnitionMeRegion();
const CHAR16 *GetExternalRegionTypeName(UINT8 Type);
