// Geometry of the EC flash as the flash-mode commands see it.
#pragma once

#include <cstdint>

namespace dravin64 {

inline constexpr uint32_t kBlockSize = 0x10000;    // one 64 KB block
inline constexpr uint32_t kRowSize = 256;          // a block is 256 rows
inline constexpr uint32_t kRowsPerBlock = kBlockSize / kRowSize;
inline constexpr uint32_t kRowsPerSector = 4;      // 4 rows make a 1 KB sector
inline constexpr uint32_t kMaxBlocks = 4;
inline constexpr uint32_t kMaxImageSize = kMaxBlocks * kBlockSize;  // 256 KB

// Blocks needed for `size` bytes, a partial block counted as one.
constexpr uint32_t BlocksOf(uint64_t size) {
  return static_cast<uint32_t>((size + kBlockSize - 1) / kBlockSize);
}

}  // namespace dravin64
