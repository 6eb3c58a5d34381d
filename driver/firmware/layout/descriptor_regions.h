// The flash-descriptor region map (ZENTI 17h): where the descriptor, BIOS,
// ME, GbE, platform-data and EC regions lie on the board, and in an image
// given to the firmware. Asked once per run; lookups use the board's map.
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
  UINT32 Offset;  // from the start of the flash
  UINT32 Size;
  UINT8 Access;   // printed only
} __attribute__((packed));
static_assert(sizeof(ExternalRegionEntry) == 10);

struct ExternalRegionSlot {
  UINT32 Offset;
  UINT32 Size;
  UINT8 Access;
} __attribute__((packed));
static_assert(sizeof(ExternalRegionSlot) == 9);

// The first region of each type; a type the map lacks stays zero.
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

inline constexpr UINT32 EXTERNAL_REGION_IMAGE_SIZE = 4096;
inline constexpr UINT32 EXTERNAL_REGION_ANSWER_SIZE = 512;
inline constexpr UINT32 EXTERNAL_REGION_MAP_SIZE = 256;  // board map, then image map
inline constexpr UINT32 MAX_EXTERNAL_REGIONS = 16;

struct ExternalRegionRequest {
  UINT32 Size;  // image bytes offered: always 4096
  UINT8 *Image;
};
struct ExternalRegionAnswer {
  UINT8 Status;
  UINT8 Maps[EXTERNAL_REGION_ANSWER_SIZE];
};

BOOLEAN Zenti_17h(ExternalRegionRequest *Request, ExternalRegionAnswer *Answer);
// Asks 17h with the image's first 4 KiB (its descriptor): at most ImageSize
// bytes of it, zeros after them; all zeros without an image.
BOOLEAN FuncGetExternalRegionMap(const VOID *Image, UINT32 ImageSize);
// The one 17h step of a run: the first caller's image is the one the firmware
// sees; later calls answer the kept result.
BOOLEAN SMI_GetExternalRegionMap(const VOID *Image, UINT32 ImageSize);
// Forgets the last run's 17h step: the map is asked once per run.
VOID StartExternalRegionRun();

// Counts one map (up to type FFh, at most 16), fills the summary with the
// first region of each type and logs the map. A map of 0 entries leaves
// count and summary as they were.
VOID ParseExternalRegionMap(const ExternalRegionEntry *Entries, UINT32 *Count, ExternalRegionSummary *Summary);
// The first of the Count entries of that type; FALSE when there is none.
BOOLEAN FindExternalRegion(const ExternalRegionEntry *Entries, UINT32 Count, UINT8 Type, ExternalRegionSlot *Out);

// Copies the board's summary (runs the 17h step first when it has not run).
VOID GetExternalRegionMap(ExternalRegionSummary *Out);
// The first region of that type in the board map; FALSE when there is none.
BOOLEAN GetExternalRegionByType(UINT8 Type, ExternalRegionSlot *Out);
BOOLEAN HasIgnitionMeRegion();

// The ME region read back as locked: a region update leaves it alone for the
// rest of the run.
VOID SetMeRegionLocked();
UINT8 IsMeRegionLocked();

const CHAR16 *GetExternalRegionTypeName(UINT8 Type);
// The table of -pr on the console, and the same in the log; NULL entries is
// the board map.
VOID ShowExternalRegionMap(const ExternalRegionEntry *Entries, UINT32 Count);
VOID LogExternalRegionMap(const ExternalRegionEntry *Entries, UINT32 Count);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetExternalRegionsAtLoad();
