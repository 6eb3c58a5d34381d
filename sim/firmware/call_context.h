// What a function handler works with during one call: the board, the
// registers, and the physical memory the registers point into. Every access
// is bounded by the arena and recorded in the call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/firmware/board.h"
#include "sim/firmware/zenti_call.h"

namespace sim {

class ZentiCallContext {
 public:
  ZentiCallContext(Board &board, ZentiCall &record, ZentiRegisters &regs)
      : board_(board), record_(record), regs_(regs) {}

  Board &board() { return board_; }
  const ZentiRegisters &in() const { return record_.in; }
  // The call as recorded so far (the buffers read and written).
  const ZentiCall &record() const { return record_; }
  ZentiRegisters &regs() { return regs_; }  // handed back; starts as in()

  // length bytes at a physical address; nullopt when the range is not wholly
  // simulated memory (a real handler refuses such a buffer).
  std::optional<std::vector<uint8_t>> Read(uint64_t address, uint64_t length);
  // The same for a request that carries a secret: the access is recorded
  // with its bytes zeroed, so that no record of the call keeps it.
  std::optional<std::vector<uint8_t>> ReadSecret(uint64_t address, uint64_t length);
  // false (nothing written) when the range is not wholly simulated memory.
  bool Write(uint64_t address, std::span<const uint8_t> bytes);

  // Moves the platform's virtual clock on (when a platform exists).
  void Charge(uint64_t nanoseconds);

 private:
  Board &board_;
  ZentiCall &record_;
  ZentiRegisters &regs_;
};

}  // namespace sim
