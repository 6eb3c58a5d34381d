// The same BIOS update made by a shell run and by a capsule run of a fresh
// driver each, on the 32 MiB board of the block-write pass.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/firmware/board.h"

namespace bench {

// Prints both runs' calls and checks the targets: the capsule run's 14h and
// 15h calls equal the shell run's, both flashes hold the image, and the
// progress protocol is given one figure per block of the pass and the final
// 100. False when a target is missed.
bool CompareCapsuleWithShellRun(const sim::Board &board, const std::vector<uint8_t> &old,
                                const std::vector<uint8_t> &image, uint32_t blocks);

}  // namespace bench
