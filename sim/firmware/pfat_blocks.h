// The PFAT side of 41h and 42h: the status query before a block, the
// block's check and write, the result query after it (board.pfat).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/firmware/board.h"

namespace sim {

inline constexpr uint8_t kPfatStatusType = 0x58;
inline constexpr uint8_t kPfatResultType = 0x5A;

// Fills the answer of a PFAT query (58h with a block size, or 5Ah); a
// status query announces the next 42h as a PFAT block.
void AnswerPfatQuery(Board &board, uint8_t type, uint32_t value, ExtraDataReply &reply);
// True when the next 42h carries a PFAT block.
bool PfatBlockPending(const Board &board);
// Takes the block: checks its header and certificate and writes its data.
// The outcome goes to the next result query; the status is 00h unless the
// size differs from the one announced.
uint8_t TakePfatBlock(Board &board, uint8_t flag, uint8_t number, const std::vector<uint8_t> &block);

}  // namespace sim
