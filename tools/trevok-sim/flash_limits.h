// The flash sizes and erase-block layouts the simulated board can serve, so
// that a profile is refused before a flash of that size is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/firmware/board.h"

namespace simtool {

// 13h's size codes describe 128 KiB to 128 MiB; the driver holds images of
// the ROM's size in the platform's memory.
inline constexpr uint64_t kMinFlashSize = 128ull << 10;
inline constexpr uint64_t kMaxFlashSize = 128ull << 20;

// What is wrong with the flash's size and blocks, as "flash.size: ...";
// nullopt when the board can serve it.
std::optional<std::string> FlashGeometryFault(const sim::FlashRom &flash);

}  // namespace simtool
