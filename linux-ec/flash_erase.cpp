/*
 * Erases the EC flash block by block, then reads every byte back to check that it is FFh.
 * CmdErallAll wraps the ITE5570 erase with a 100-microsecond pause. Both the erase and the blank
 * check cover EraseBlockCount blocks, which depends on the block count stored by GetFlashRomSize
 * or the options. Every command and address byte goes through putcmdAssign to the selected pair.
 */
#include "dravin64/ec_port.h"
#include "dravin64/flash_commands.h"
#include "dravin64/flash_geometry.h"

namespace dravin64 {

bool CmdErallAll(Context& ctx, uint64_t image_size) {
  const bool erased = CmdErallAll_ITE5570(ctx, image_size);
  SysDelay(ctx, 100);
  return erased;
}

bool CmdErallAll_ITE5570(Context& ctx, uint64_t image_size) {
  Print(ctx, "Erase  ====================>");
  const uint32_t blocks = EraseBlockCount(ctx, image_size);
  for (uint32_t block = 0; block < blocks; ++block) {
    Print(ctx, "\nBlock%u: ", block);
    // One erase command goes out per 1 KB sector. The page steps through 0, 4, ..., 252, so 64
    // commands of 05h, block, page, 00h cover a 64 KB block.
    for (uint32_t page = 0; page < kRowsPerBlock; page += kRowsPerSector) {
      putcmdAssign(ctx, 0x05);
      putcmdAssign(ctx, static_cast<uint8_t>(block));
      putcmdAssign(ctx, static_cast<uint8_t>(page));
      putcmdAssign(ctx, 0x00);
      SysDelay(ctx, 1);
      Print(ctx, "*");
    }
    Print(ctx, "   Done");
  }
  Print(ctx, "\n erase success\n");
  // True in every case, since no answer from the EC is read.
  return true;
}

bool BlankingCheck(Context& ctx, uint64_t image_size) {
  Print(ctx, "Blank Check ==============>");
  bool all_blank = true;
  // A mark covers every byte read since the previous one, so a block's last
  // row shows in the next block's first mark.
  bool group_blank = true;
  const uint32_t blocks = EraseBlockCount(ctx, image_size);
  for (uint32_t block = 0; block < blocks; ++block) {
    // Command 03h with the block number starts a read of that block; 256 rows of 256 bytes are
    // then collected.
    putcmdAssign(ctx, 0x03);
    putcmdAssign(ctx, static_cast<uint8_t>(block));
    Print(ctx, "\nBlock%u: ", block);
    bool block_blank = true;
    for (uint32_t row = 0; row < kRowsPerBlock; ++row) {
      if (row % kRowsPerSector == 0) Print(ctx, "+");
      if (row % kRowsPerSector == kRowsPerSector - 1) {
        // The backspace turns the group's '+' into '*'.
        if (group_blank) Print(ctx, "%c*", 0x08);
        else Print(ctx, "-");
        group_blank = true;
      }
      for (uint32_t column = 0; column < kRowSize; ++column) {
        uint8_t byte = 0;
        // A byte counts as not blank when it is not FFh or when its read gave up waiting.
        if (!getbyteAssign(ctx, &byte) || byte != 0xFF) group_blank = block_blank = all_blank = false;
      }
    }
    Print(ctx, block_blank ? "   Fine" : "   Bad");
  }
  // Drains whatever the EC still has queued after the last block.
  DiscardPendingBytes(ctx);
  Print(ctx, all_blank ? "\n Blank Check success\n" : "\n Blank Check fail\n");
  return all_blank;
}

}  // namespace dravin64
