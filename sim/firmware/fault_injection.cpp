/*
 * Turns one InjectedFault into handler setup before a run. Status faults script the function's
 * first `occurrence` calls as normal answers and then one status step. PersistentStatus scripts
 * only those normal answers and sets the failure status as the function's standing step.
 * FailedCopy arms the handler's copy failure at the global call index rather than by function. The
 * two spoiled-answer classes install an answer hook that counts the function's calls and
 * overwrites whatever the chosen call wrote.
 */
#include "sim/firmware/fault_injection.h"

#include <memory>
#include <vector>

#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

// Lets `occurrence` calls answer normally first.
std::vector<ScriptStep> NormalAnswers(size_t occurrence) { return std::vector<ScriptStep>(occurrence, ScriptStep::Answer()); }

// Rewrites what the occurrence-th call of the function wrote into memory.
void SpoilAnswer(ZentiHandler &handler, uint8_t function, size_t occurrence, uint8_t fill) {
  // The counter is held through a shared pointer because the lambda is not mutable, so a size_t
  // captured by value would be const and could not count across calls.
  auto seen = std::make_shared<size_t>(0);
  handler.SetAnswerHook(function, [seen, occurrence, fill](ZentiCallContext &context) {
    if ((*seen)++ != occurrence) return;
    const std::vector<BufferAccess> written = context.record().writes;
    // Each write of the call is overwritten at the same address and length, so the record sizes
    // stay the same and only the bytes change.
    for (const BufferAccess &access : written) context.Write(access.address, std::vector<uint8_t>(access.bytes.size(), fill));
  });
}

}  // namespace

const char *FaultClassName(FaultClass kind) {
  switch (kind) {
    case FaultClass::NotSupported: return "EFh once";
    case FaultClass::OtherStatus: return "03h once";
    case FaultClass::PersistentStatus: return "03h persisting";
    case FaultClass::FailedCopy: return "failed copy";
    case FaultClass::MalformedAnswer: return "answer all FFh";
    case FaultClass::ZeroedAnswer: return "answer all 00h";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

void InjectFault(ZentiHandler &handler, const InjectedFault &fault) {
  std::vector<ScriptStep> steps = NormalAnswers(fault.occurrence);
  switch (fault.kind) {
    case FaultClass::NotSupported:
      steps.push_back(ScriptStep::Status(zenti_status::kNotSupported));
      handler.Script(fault.function, steps);
      break;
    case FaultClass::OtherStatus:
      steps.push_back(ScriptStep::Status(kInjectedFailureStatus));
      handler.Script(fault.function, steps);
      break;
    case FaultClass::PersistentStatus:
      handler.Script(fault.function, steps);
      handler.SetStanding(fault.function, ScriptStep::Status(kInjectedFailureStatus));
      break;
    case FaultClass::FailedCopy:
      handler.FailCopyAtCall(fault.callIndex);
      break;
    case FaultClass::MalformedAnswer:
      SpoilAnswer(handler, fault.function, fault.occurrence, 0xFF);
      break;
    case FaultClass::ZeroedAnswer:
      SpoilAnswer(handler, fault.function, fault.occurrence, 0x00);
      break;
  }
}

}  // namespace sim
