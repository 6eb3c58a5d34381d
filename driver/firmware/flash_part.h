// The flash part information (ZENTI 13h): ROM size and base, the erase
// blocks, and the block table built from them. Asked once per run; every
// accessor reads the kept answer.
#pragma once

#include "firmware/block_table.h"
#include "uefi/base.h"

struct FlashPartInfo {
  UINT8 SizeIndex;  // ROM size code; FFh: SizeSpecified
  CHAR8 Vendor[31];
  CHAR8 Type[32];
  UINT32 DeviceId;
  UINT32 SizeSpecified;
} __attribute__((packed));
static_assert(sizeof(FlashPartInfo) == 72);

inline constexpr UINT32 FLASH_PART_BLOCK_ENTRIES = 255;

struct FlashPartBlockInfo {
  FlashPartBlockEntry Entries[FLASH_PART_BLOCK_ENTRIES];
  UINT8 Reserved[4];
} __attribute__((packed));
static_assert(sizeof(FlashPartBlockInfo) == 1024);

UINT32 GetRomSizeFromIndex(UINT8 SizeIndex, UINT32 SizeSpecified);

// Decodes a 13h answer: sets the ROM geometry and builds the block table.
BOOLEAN Process13hOutputData(const FlashPartInfo *Info, const FlashPartBlockInfo *Blocks);

// The one 13h step of a run; its result, success or failure, is kept.
BOOLEAN SMI_GetFlashPartInfo();

// Each runs the 13h step first when it has not run; 0 when it failed.
UINT32 GetRomBaseAddress();
UINT32 GetRomSize();
UINT32 GetRomBlockSize();
UINT32 GetRomBlockCount();
