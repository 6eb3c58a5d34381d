/*
 * Reads the flash back block by block into read_back and compares it with the image, padded with
 * FFh up to its last block. The read length is clamped to read_back, and bytes past the image's
 * last block are stored but not compared. Each 1 KB group gets a mark: '*' when everything
 * matched, '-' on a mismatch, and a blank when nothing in it was compared. Every mismatch also
 * prints its block, row, column and both bytes.
 */
#include "dravin64/ec_port.h"
#include "dravin64/flash_commands.h"
#include "dravin64/flash_geometry.h"

namespace dravin64 {

bool CmdVerifyData(Context& ctx, std::span<const uint8_t> image, std::span<uint8_t> read_back,
                   uint64_t length) {
  Print(ctx, "Verify Check =============>");
  if (length > read_back.size()) length = read_back.size();
  // Only the blocks the write covered hold known bytes; what lies beyond them
  // is read back but compared with nothing.
  const uint64_t compared = static_cast<uint64_t>(BlocksOf(image.size())) * kBlockSize;
  // Example: a 150000-byte image with length 262144 reads 4 blocks but compares only the first
  // 196608 bytes, the last 46608 of them against FFh.
  const uint32_t blocks = BlocksOf(length);
  bool all_equal = true;
  bool group_equal = true;  // since the previous mark, across blocks
  uint64_t pos = 0;
  for (uint32_t block = 0; block < blocks; ++block) {
    putcmdAssign(ctx, 0x03);
    putcmdAssign(ctx, static_cast<uint8_t>(block));
    Print(ctx, "\nBlock%u: ", block);
    bool block_equal = true;
    for (uint32_t row = 0; row < kRowsPerBlock; ++row) {
      if (row % kRowsPerSector == kRowsPerSector - 1) {
        // The mark is printed before row 3's bytes, so it covers the previous group's last row and
        // this group's first three.
        Print(ctx, pos >= compared || pos >= length ? " " : group_equal ? "*" : "-");
        group_equal = true;
      }
      // Stops at length even in the middle of a row; later rows then read nothing but still print
      // their marks.
      for (uint32_t column = 0; column < kRowSize && pos < length; ++column, ++pos) {
        uint8_t byte = 0;
        const bool answered = getbyteAssign(ctx, &byte);
        read_back[pos] = byte;
        if (pos >= compared) continue;
        const uint8_t expected = pos < image.size() ? image[pos] : 0xFF;
        if (!answered || byte != expected) {
          Print(ctx, "\n\r\n\rerr k=%x j=%x i=%x bD=%x bS=%x\n\r", block, row, column, byte, expected);
          group_equal = block_equal = all_equal = false;
        }
      }
    }
    Print(ctx, block_equal ? "   Fine" : "   Bad");
  }
  DiscardPendingBytes(ctx);
  Print(ctx, all_equal ? "\n Verfied success\n" : "\n Verfied fail\n");
  return all_equal;
}

}  // namespace dravin64
