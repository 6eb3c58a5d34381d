/*
 * Keeps the flash block table and every operation on its protect flags. BuildBlockTable lays
 * blocks end to end from a base address and sets the row count; the setters, the lookup and the
 * log walk only that many rows, so before a build or after ResetBlockTableAtLoad they change and
 * find nothing. Setting and clearing use different tests: a set flags every block that overlaps
 * the range, a clear only blocks whose first byte lies in it.
 */
#include "firmware/layout/block_table.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "uefi/print.h"

BlockEntry BlockTable[MAX_FLASH_BLOCK_COUNT] = {};

// Rows at or past this count are ignored by every function here.
static UINT32 BlockTableRows = 0;

static UINT64 LastByteOf(const BlockEntry &Block) {
  // Taken in 64 bits so a block ending at 4 GiB gives 0xFFFFFFFF; a block of size 0 gives its own
  // address.
  return (UINT64)Block.Address + Block.Size - (Block.Size != 0 ? 1 : 0);
}

VOID BuildBlockTable(UINT32 BaseAddress, UINT32 EntryCount, const FlashPartBlockEntry *Entries) {
  UINT32 Address = BaseAddress;
  UINT32 Row = 0;
  // A NULL list yields an empty table.
  for (UINT32 e = 0; Entries != NULL && e < EntryCount; ++e) {
    // Block size is in 256-byte units: 16 gives 4 KiB, 256 gives 64 KiB.
    const UINT32 Size = (UINT32)Entries[e].BlockSize * 256;
    // The row cap stops the build even in the middle of a group.
    for (UINT32 b = 0; b < Entries[e].BlockCount && Row < MAX_FLASH_BLOCK_COUNT; ++b, ++Row) {
      BlockTable[Row] = {Address, Size, 0};
      Address += Size;
    }
  }
  BlockTableRows = Row;
}

UINT32 GetBlockTableRowCount() { return BlockTableRows; }

BOOLEAN IsAddressInRange(UINT32 Address, UINT32 High, UINT32 Low) {
  return Address >= Low && Address <= High;
}

VOID SetAllBlockProtect(UINT8 Value) {
  for (UINT32 i = 0; i < BlockTableRows; ++i) BlockTable[i].Protected = Value;
  LogMessage(LogLevelDetail, Value != 0 ? u" Protect All Block\r\n" : u" Unprotect All Block\r\n");
}

VOID SetBlockProtectByRange(UINT32 Low, UINT32 High, UINT8 Value) {
  for (UINT32 i = 0; i < BlockTableRows; ++i) {
    BlockEntry &Block = BlockTable[i];
    // Example: block 0xFFE00000 of size 0x10000 against range 0xFFE08000-0xFFE0FFFF is flagged by
    // a set (it overlaps) but untouched by a clear (its first byte is below Low).
    const BOOLEAN Hit = Value != 0 ? (Block.Address <= High && LastByteOf(Block) >= Low)
                                   : IsAddressInRange(Block.Address, High, Low);
    if (Hit) Block.Protected = Value;
  }
}

VOID SetBlockProtectByRegion(UINT32 Start, UINT32 Size, UINT8 Value) {
  if (Size == 0) return;
  UINT64 Last = (UINT64)Start + Size - 1;
  if (Last > 0xFFFFFFFFull) Last = 0xFFFFFFFFull;
  SetBlockProtectByRange(Start, (UINT32)Last, Value);
}

UINT8 IsBlockProtectedAt(UINT32 Address) {
  for (UINT32 i = 0; i < BlockTableRows; ++i) {
    const BlockEntry &Block = BlockTable[i];
    // Rows of size 0 never match.
    if (Block.Size != 0 && Address >= Block.Address && Address <= LastByteOf(Block))
      return Block.Protected;
  }
  // An address outside every row reads as writable.
  return 0;
}

static constexpr UINT32 BLOCK_LOG_TEXT_SIZE = 4096;
static constexpr UINT32 BLOCKS_PER_LINE = 16;

VOID LogBlockProtectTable(const BlockEntry *Table, UINT32 Count) {
  if (Table == NULL) {
    PrintScreenMessage(u"Input buffer is NULL");
    return;
  }
  if (Count > MAX_FLASH_BLOCK_COUNT) Count = MAX_FLASH_BLOCK_COUNT;
  // The log is for the reader of the log file only: without its text buffer
  // it is skipped.
  CHAR8 *Text = (CHAR8 *)AllocateZeroMemory(BLOCK_LOG_TEXT_SIZE);
  if (Text == NULL) return;
  UINTN Used = 0;
  for (UINT32 First = 0; First < Count; First += BLOCKS_PER_LINE) {
    // The last line may hold fewer than 16 blocks.
    const UINT32 InLine = Count - First < BLOCKS_PER_LINE ? Count - First : BLOCKS_PER_LINE;
    CHAR8 Marks[BLOCKS_PER_LINE + 2] = {};
    UINT32 m = 0;
    for (UINT32 i = 0; i < InLine; ++i) {
      // Only the value 1 shows as kept; any other value shows as a dot.
      Marks[m++] = Table[First + i].Protected == 1 ? 'R' : '.';
      // A dash after the eighth mark splits the line into halves; Marks holds 16 marks, the dash
      // and the terminator.
      if (i == 7) Marks[m++] = '-';
    }
    CHAR8 SizeText[16];
    // The size shown is that of the line's first block only.
    AsciiSPrint(SizeText, sizeof(SizeText), "(%2dK)", Table[First].Size / 1024);
    Used += AsciiSPrint(Text + Used, BLOCK_LOG_TEXT_SIZE - Used, "[%6d] %08X:  %a    %a\r\n", First,
                        Table[First].Address, SizeText, Marks);
    const BOOLEAN Last = First + BLOCKS_PER_LINE >= Count;
    // The text goes to the log every 256 blocks (16 lines) and after the last line, so the buffer
    // never holds more than 16 lines.
    if ((First + BLOCKS_PER_LINE) % 256 == 0 || Last) {
      LogMessage(LogLevelDetail, u"%a\r\n", Text);
      ZeroBuffer(Text, BLOCK_LOG_TEXT_SIZE);
      Used = 0;
    }
  }
  FreeMemory(&Text);
}

VOID ResetBlockTableAtLoad() {
  ZeroVariable(BlockTable);
  ZeroVariable(BlockTableRows);
}
