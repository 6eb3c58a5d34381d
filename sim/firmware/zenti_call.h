// The record of one soft SMI as the simulated firmware saw it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/firmware/zenti_registers.h"

namespace sim {

// What became of a call.
enum class CallOutcome {
  Handled,            // a function handler answered
  Scripted,           // a scripted status answered in place of the handler
  Ignored,            // fault injection: taken, but nothing changed
  WrongPort,          // DX is not the SMI command port: no SMI at all
  WrongCommandValue,  // AL is not the board's command value: not for this handler
  WrongSignature,     // EBX is not the caller signature: refused
  NoHandler,          // no handler and no script for AH
};

// Bytes the handler read (a request) or wrote (an answer) at a physical address.
struct BufferAccess {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

struct ZentiCall {
  uint8_t function;     // AH on entry
  ZentiRegisters in;    // as handed over
  ZentiRegisters out;   // as handed back
  CallOutcome outcome;
  std::vector<BufferAccess> reads;   // in the order read
  std::vector<BufferAccess> writes;  // in the order written
  uint64_t timeNs;      // virtual clock when the call began

  uint8_t status() const { return out.al(); }
  // True when the call reached the handler's function dispatch (the SMI was
  // raised with the right port, value and signature).
  bool Taken() const {
    return outcome == CallOutcome::Handled || outcome == CallOutcome::Scripted ||
           outcome == CallOutcome::Ignored || outcome == CallOutcome::NoHandler;
  }
  // The bytes of the index-th read (the index-th request record), empty when none.
  const std::vector<uint8_t> &Request(std::size_t index = 0) const;
};

}  // namespace sim
