/*
 * Sends the image to the EC flash one 64 KB block at a time. Each block is a 02h command with four
 * address bytes on the command port, followed by 65536 data bytes on the data port. Prints '*' for
 * each 1 KB sector that holds image bytes, and returns true in every case.
 */
#include "dravin64/ec_port.h"
#include "dravin64/flash_commands.h"
#include "dravin64/flash_geometry.h"

namespace dravin64 {

bool CmdWriteFlashData(Context& ctx, std::span<const uint8_t> image) {
  Print(ctx, "Write data ===============>");
  // Example: 150000 bytes give 3 blocks and 196608 bytes sent, the last 46608 of them FFh.
  const uint32_t blocks = BlocksOf(image.size());
  size_t next = 0;
  for (uint32_t block = 0; block < blocks; ++block) {
    // Block address, high byte first.
    putcmdAssign(ctx, 0x02);
    putcmdAssign(ctx, 0x00);
    putcmdAssign(ctx, static_cast<uint8_t>(block));
    putcmdAssign(ctx, 0x00);
    putcmdAssign(ctx, 0x00);
    Print(ctx, "\nBlock%u: ", block);
    for (uint32_t row = 0; row < kRowsPerBlock; ++row) {
      if (row % kRowsPerSector == kRowsPerSector - 1) Print(ctx, next < image.size() ? "*" : " ");
      for (uint32_t column = 0; column < kRowSize; ++column) {
        // The last block is padded with erased bytes.
        putdataAssign(ctx, next < image.size() ? image[next] : 0xFF);
        ++next;
      }
    }
    Print(ctx, "   Fine");
  }
  Print(ctx, "\n write success\n");
  return true;
}

}  // namespace dravin64
