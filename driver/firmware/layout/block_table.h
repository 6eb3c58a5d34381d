// The block table: one row per erase block of the BIOS flash, from the ROM
// base up to 4 GiB, each with the flag that keeps the block unwritten. Built
// once from the 13h answer; the write routes set the flags and write through
// a copy.
#pragma once

#include "uefi/base.h"

struct BlockEntry {
  UINT32 Address;   // physical address of the block's first byte
  UINT32 Size;      // bytes
  UINT8 Protected;  // 1: keep the block, it is not written
} __attribute__((packed));
static_assert(sizeof(BlockEntry) == 9);

inline constexpr UINT32 MAX_FLASH_BLOCK_COUNT = 0x8000;

// One group of equal blocks as the 13h answer lists them.
struct FlashPartBlockEntry {
  UINT16 BlockSize;  // in 256-byte units
  UINT16 BlockCount;
} __attribute__((packed));
static_assert(sizeof(FlashPartBlockEntry) == 4);

// Rows 0 to GetBlockTableRowCount() - 1 are in use.
extern BlockEntry BlockTable[MAX_FLASH_BLOCK_COUNT];

// Rows from BaseAddress on, every block writable. The caller has checked that
// the counts add up to at most MAX_FLASH_BLOCK_COUNT; rows past it are never
// written.
VOID BuildBlockTable(UINT32 BaseAddress, UINT32 EntryCount, const FlashPartBlockEntry *Entries);
UINT32 GetBlockTableRowCount();

// TRUE when Low <= Address <= High.
BOOLEAN IsAddressInRange(UINT32 Address, UINT32 High, UINT32 Low);

VOID SetAllBlockProtect(UINT8 Value);
// Value 0 clears the flag of every block whose first byte lies in
// [Low, High]; any other value sets it on every block that overlaps the
// range, so a region that starts inside a block keeps that block too.
VOID SetBlockProtectByRange(UINT32 Low, UINT32 High, UINT8 Value);
// The same for a region given by start and size: a size of 0 changes
// nothing, and a region running past 4 GiB is cut there.
VOID SetBlockProtectByRegion(UINT32 Start, UINT32 Size, UINT8 Value);
// The flag of the block that holds Address; 0 when no block holds it.
UINT8 IsBlockProtectedAt(UINT32 Address);

// The block map of a table (the module's or a copy) in the log, 16 blocks a
// line, "R" for a kept block.
VOID LogBlockProtectTable(const BlockEntry *Table, UINT32 Count);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetBlockTableAtLoad();
