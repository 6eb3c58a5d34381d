// The flash part information (ZENTI 13h): ROM size and base, the erase
// blocks, and the block table built from them.
#pragma once

#include "uefi/base.h"

struct FlashPartInfo {
  UINT8 SizeIndex;
  CHAR8 Vendor[31];
  CHAR8 Type[32];
  UINT32 DeviceId;
  UINT32 SizeSpecified;
} __attribute__((packed));
static_assert(sizeof(FlashPartInfo) == 72);

struct FlashPartBlockEntry {
  UINT16 BlockSize;   // in 256-byte units
  UINT16 BlockCount;
} __attribute__((packed));
static_assert(sizeof(FlashPartBlockEntry) == 4);

inline constexpr UINT32 FLASH_PART_BLOCK_ENTRIES = 255;

struct FlashPartBlockInfo {
  FlashPartBlockEntry Entries[FLASH_PART_BLOCK_ENTRIES];
  UINT8 Reserved[4];
} __attribute__((packed));
static_assert(sizeof(FlashPartBlockInfo) == 1024);

struct BlockEntry {
  UINT32 Address;
  UINT32 Size;
  UINT8 Protected;
} __attribute__((packed));
static_assert(sizeof(BlockEntry) == 9);

inline constexpr UINT32 MAX_FLASH_BLOCK_COUNT = 0x8000;

extern BlockEntry BlockTable[MAX_FLASH_BLOCK_COUNT];

UINT32 GetRomSizeFromIndex(UINT8 SizeIndex, UINT32 SizeSpecified);

// Decodes a 13h answer: sets the ROM geometry and builds the block table.
BOOLEAN Process13hOutputData(const FlashPartInfo *Info, const FlashPartBlockInfo *Blocks);

// The one 13h step of a run; its result is kept.
BOOLEAN SMI_GetFlashPartInfo();

UINT32 GetRomBaseAddress();
UINT32 GetRomSize();
UINT32 GetRomBlockSize();
UINT32 GetRomBlockCount();
