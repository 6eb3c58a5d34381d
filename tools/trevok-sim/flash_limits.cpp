/*
 * Checks a board's flash description and returns its first fault as text naming the field, or
 * nullopt when it fits. The size must lie within the supported range. With no block groups, the
 * size must split into default erase blocks. Otherwise each group's block size must be valid, and
 * the groups together must cover the size exactly.
 */
#include "flash_limits.h"

#include "sim/firmware/flash_layout.h"

namespace simtool {

namespace {

// 13h gives a block's size in 256-byte units below FFFFh.
constexpr uint32_t kBlockUnit = 256;
// The largest unit count below FFFFh is 0xFFFE, which makes 16776704 bytes.
constexpr uint64_t kMaxBlockSize = uint64_t{0xFFFE} * kBlockUnit;

std::string Bytes(uint64_t value) {
  std::string text = std::to_string(value) + " bytes";
  // For example, 2097152 gives "2097152 bytes (2 MiB)"; zero gets no unit.
  if (value != 0 && value % (1u << 20) == 0) return text + " (" + std::to_string(value >> 20) + " MiB)";
  if (value != 0 && value % (1u << 10) == 0) return text + " (" + std::to_string(value >> 10) + " KiB)";
  return text;
}

}  // namespace

std::optional<std::string> FlashGeometryFault(const sim::FlashRom &flash) {
  const uint64_t size = flash.size;
  if (size < kMinFlashSize || size > kMaxFlashSize)
    return "flash.size: " + Bytes(size) + " is outside what the simulated board supports (" +
           std::to_string(kMinFlashSize >> 10) + " KiB to " + std::to_string(kMaxFlashSize >> 20) + " MiB)";
  if (flash.blockGroups.empty()) {
    if (size % sim::kDefaultFlashBlockSize != 0)
      return "flash.size: " + Bytes(size) + " is not a whole number of " + Bytes(sim::kDefaultFlashBlockSize) +
             " blocks (the default erase block; flash.blockGroups lists others)";
    return std::nullopt;
  }
  uint64_t total = 0;
  for (size_t i = 0; i < flash.blockGroups.size(); ++i) {
    const sim::FlashBlockGroup &group = flash.blockGroups[i];
    if (group.blockSize == 0 || group.blockSize % kBlockUnit != 0 || group.blockSize > kMaxBlockSize)
      return "flash.blockGroups[" + std::to_string(i) + "].blockSize: " + Bytes(group.blockSize) +
             " is not a multiple of 256 from 256 to " + std::to_string(kMaxBlockSize);
    // The 64-bit block size makes the product 64-bit.
    total += uint64_t{group.blockSize} * group.count;
  }
  // For example, 16 blocks of 65536 bytes cover 1048576 bytes, so they match only a 1 MiB flash.
  if (total != size)
    return "flash.blockGroups: the blocks cover " + Bytes(total) + ", flash.size is " + Bytes(size);
  return std::nullopt;
}

}  // namespace simtool
