/*
 * Resolves the flash's erase-block layout, finds the block holding an address by walking the
 * groups upward from Base(), and maps ROM sizes to 13h size codes.
 */
#include "sim/firmware/flash_geometry.h"

namespace sim {

std::vector<FlashBlockGroup> BlockGroupsOf(const FlashRom &flash) {
  if (!flash.blockGroups.empty()) return flash.blockGroups;
  return {{kDefaultFlashBlockSize, flash.size / kDefaultFlashBlockSize}};
}

std::optional<FlashBlock> FlashBlockAt(const FlashRom &flash, uint32_t address) {
  uint64_t start = flash.Base();
  for (const FlashBlockGroup &group : BlockGroupsOf(flash)) {
    const uint64_t end = start + uint64_t{group.blockSize} * group.count;
    if (group.blockSize != 0 && address >= start && address < end) {
      // Example: with base FF000000h and one group of 1000h blocks, address FF001234h gives index
      // 1 and the block at FF001000h.
      const uint64_t index = (address - start) / group.blockSize;
      return FlashBlock{static_cast<uint32_t>(start + index * group.blockSize), group.blockSize};
    }
    start = end;
  }
  return std::nullopt;
}

uint8_t SizeIndexFor(uint32_t romSize) {
  // Code 1 is 128 KiB, so 8 MiB (0x800000 = 0x20000 << 6) gives code 7.
  for (uint8_t index = 1; index <= 11; ++index)
    if (romSize == (0x20000u << (index - 1))) return index;
  return 0xFF;
}

}  // namespace sim
