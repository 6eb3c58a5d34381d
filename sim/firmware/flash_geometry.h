// The erase blocks of the board's flash: the one geometry that 13h answers
// and that reads, writes and erases of the flash go by.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/firmware/board.h"

namespace sim {

struct FlashBlock {
  uint32_t address;  // physical
  uint32_t size;
};

// The board's block groups from Base() up: as listed, or blocks of
// kDefaultFlashBlockSize over the whole ROM when none are listed.
std::vector<FlashBlockGroup> BlockGroupsOf(const FlashRom &flash);
// The block that holds a physical address; nullopt outside the blocks.
std::optional<FlashBlock> FlashBlockAt(const FlashRom &flash, uint32_t address);
// The 13h size code of the ROM size: 1 to 11 for 128 KiB to 128 MiB, FFh for
// any other size (then given as SizeSpecified).
uint8_t SizeIndexFor(uint32_t romSize);

}  // namespace sim
