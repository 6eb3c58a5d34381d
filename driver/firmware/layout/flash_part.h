// The flash part information (ZENTI 13h): ROM size and base, the erase
// blocks, and the block table built from them. Asked once per run; every
// accessor reads the kept answer.
#pragma once

#include "firmware/layout/block_table.h"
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

// What the driver hands Zenti_13h and gets back; the buffers of the request
// usually point into the answer.
struct FlashPartRequest {
  UINT8 Ecx;  // always 0
  FlashPartInfo *Info;
  FlashPartBlockInfo *Blocks;
};
struct FlashPartAnswer {
  UINT8 Status;
  FlashPartInfo Info;
  FlashPartBlockInfo Blocks;
};

UINT32 GetRomSizeFromIndex(UINT8 SizeIndex, UINT32 SizeSpecified);

BOOLEAN Zenti_13h(FlashPartRequest *Request, FlashPartAnswer *Answer);
// Decodes a 13h answer: sets the ROM geometry and builds the block table.
// Refuses a ROM size of 0, more than MAX_FLASH_BLOCK_COUNT blocks, and blocks
// that do not add up to the ROM size; a refused answer changes nothing.
BOOLEAN Process13hOutputData(const FlashPartInfo *Info, const FlashPartBlockInfo *Blocks);

BOOLEAN FuncGetFlashPartInfo();
// The one 13h step of a run; its result, success or failure, is kept.
// Forgets the last run's flash part answer and block table: 13h is asked once
// per run, so a run never works on the protect marks of the run before.
VOID StartFlashPartRun();
BOOLEAN SMI_GetFlashPartInfo();

// Each runs the 13h step first when it has not run; 0 when no answer was
// decoded.
UINT32 GetRomBaseAddress();
UINT32 GetRomSize();
UINT32 GetRomBlockSize();
UINT32 GetRomBlockCount();

// A new allocation of all MAX_FLASH_BLOCK_COUNT rows of the block table (the
// 13h step runs first when it has not run); the caller frees it. NULL when
// memory runs out.
BlockEntry *CopyBlockTable();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetFlashPartAtLoad();
