/*
 * Holds the flash-mode commands and the block-count logic that the erase and blank check depend
 * on. GetFlashRomSize reads the size from EC RAM through the 62h/66h mailbox, and CmdReadPartID
 * may then replace it from the image size. EraseBlockCount takes the larger of that count and the
 * image's blocks.
 */
#include "dravin64/ec_port.h"
#include "dravin64/flash_commands.h"
#include "dravin64/flash_geometry.h"

namespace dravin64 {

void GetFlashRomSize(Context& ctx) {
  switch (GetRamData(ctx, kEcRamRomSize) & 0xF0) {
    case 0x40: ctx.gParameter.block_count = 3; break;
    case 0x80: ctx.gParameter.block_count = 4; break;
    default: ctx.gParameter.block_count = 1; break;
  }
}

void DummyRead62_66(Context& ctx) {
  ctx.machine.In(kAcpiDataPort);
  ctx.machine.In(kAcpiCmdPort);
}

void CmdEntryFlashMode(Context& ctx) {
  putcmdAssign(ctx, 0xDE);
  putcmdAssign(ctx, 0xDC);
}

void CmdReadPartID(Context& ctx, uint64_t file_size) {
  putcmdAssign(ctx, 0x04);
  Print(ctx, "Get Flash Part ID=========>    ");
  // Three ID bytes are read, or four when the flash has 3 or more blocks.
  const int id_bytes = ctx.gParameter.block_count >= 3 ? 4 : 3;
  for (int i = 0; i < id_bytes; ++i) {
    uint8_t id = 0;
    getbyteAssign(ctx, &id);
    Print(ctx, "0x%02x ", id);
  }
  // Images of exactly 2 or 4 blocks tell the flash size; others leave it.
  const uint32_t file_blocks = BlocksOf(file_size);
  // Example: a 131072-byte image gives 2 blocks and a 128K report, while 150000 bytes give 3, so
  // the count from EC RAM stays.
  if (file_blocks == 2 || file_blocks == 4) ctx.gParameter.block_count = static_cast<uint8_t>(file_blocks);
  Print(ctx, "     Rom Size(%d)K\n", ctx.gParameter.block_count * 64);
}

void CmdEndFlashAndRun(Context& ctx) { putcmdAssign(ctx, 0xFE); }

void CmdQuitFlashMode(Context& ctx) { putcmdAssign(ctx, 0xF9); }

uint32_t EraseBlockCount(const Context& ctx, uint64_t image_size) {
  const uint32_t image_blocks = BlocksOf(image_size);
  // Example: 150000 bytes need 3 blocks, so with a block count of 1 the erase covers 3.
  return image_blocks > ctx.gParameter.block_count ? image_blocks : ctx.gParameter.block_count;
}

}  // namespace dravin64
