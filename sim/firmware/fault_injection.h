// One fault in one ZENTI call: the Nth call of a function answers with a
// failure class instead of its normal answer. Built on the handler's scripts,
// standing steps, answer hooks and the failed copy of the SMI seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/firmware/zenti_handler.h"

namespace sim {

enum class FaultClass : uint8_t {
  NotSupported,      // EFh, on this call alone
  OtherStatus,       // kInjectedFailureStatus, on this call alone
  PersistentStatus,  // kInjectedFailureStatus on this call and every later call of the function
  FailedCopy,        // the driver's copy into a physical buffer for this call fails: no SMI
  MalformedAnswer,   // every byte of the answer records reads FFh (sizes and counts huge)
  ZeroedAnswer,      // every byte of the answer records reads 00h (sizes 0, signature gone)
};

inline constexpr FaultClass kFaultClasses[] = {FaultClass::NotSupported,     FaultClass::OtherStatus,
                                               FaultClass::PersistentStatus, FaultClass::FailedCopy,
                                               FaultClass::MalformedAnswer,  FaultClass::ZeroedAnswer};

// A failure that no function gives a meaning of its own (invalid parameter).
inline constexpr uint8_t kInjectedFailureStatus = 0x03;

const char *FaultClassName(FaultClass kind);

struct InjectedFault {
  uint8_t function;
  size_t occurrence;  // 0: the function's first call
  size_t callIndex;   // where that call stands among all calls (for the failed copy)
  FaultClass kind;
};

// Arms the handler; call before the run.
void InjectFault(ZentiHandler &handler, const InjectedFault &fault);

}  // namespace sim
