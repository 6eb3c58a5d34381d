// The block action log: what a pass of the block update did with each flash
// block, written to the log file in pages of 128 blocks (8 lines of 16), with
// the blocks the module block table keeps marked 'R'.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
struct BlockActionLogEntry {
  UINT32 Address;
  CHAR16 Mark;  // a BlockActionCode
};
static_assert(sizeof(BlockActionLogEntry) == 6);
#pragma pack(pop)

inline constexpr UINT32 BLOCK_MARKS_PER_LINE = 16;
// "........ - ........" and its NUL.
inline constexpr UINT32 BLOCK_MARK_TEXT_CHARS = 20;

// Marks of 16 consecutive entries: 'R' where the module block table keeps
// the block, else '.'.
VOID BuildBlockProtectMarks(const BlockActionLogEntry *Entries, CHAR16 *Text);
// Marks of 16 consecutive entries: each entry's own mark.
VOID BuildBlockActionMarks(const BlockActionLogEntry *Entries, CHAR16 *Text);

// Appends one entry (only while logging to the file); every 128th entry
// writes the page of the last 128.
VOID LogBlockAction(UINT32 Address, CHAR16 Mark);
// Starts a new list for a new pass: its first entry allocates room for the
// blocks of the ROM as they are then and logs the notation again.
VOID ResetBlockActionLog();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetBlockActionLogAtLoad();
