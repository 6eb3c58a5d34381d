// The firmware's ZENTI handler behind the SMI seam. InvokeZentiSmi hands it
// each register block: it takes the call only when DX is the SMI command
// port, AL the command value and EBX the caller signature, then answers
// through the function handler for AH, and records every call. A call it
// does not take, or no handler takes, leaves the registers as they were (so
// AL reads back the command value).
//
// Tests bend the answers per function: a script of steps for the next calls
// (for example EFh, EFh, then the normal answer), a standing step for all
// later calls, and a hook that edits a normal answer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "sim/firmware/board.h"
#include "sim/firmware/call_context.h"
#include "sim/firmware/zenti_call.h"

namespace sim {

// How one call of a function is answered.
struct ScriptStep {
  enum class Kind {
    Answer,            // the handler answers; a function without one answers AL 00h alone
    Status,            // AL = status, nothing else done
    Ignore,            // the SMI changes nothing, as if no handler ran
    AnswerThenStatus,  // the handler's work is done, then AL = status
  };
  Kind kind = Kind::Answer;
  uint8_t status = 0;

  static ScriptStep Answer() { return {Kind::Answer, 0}; }
  static ScriptStep Status(uint8_t s) { return {Kind::Status, s}; }
  static ScriptStep Ignore() { return {Kind::Ignore, 0}; }
  static ScriptStep AnswerThenStatus(uint8_t s) { return {Kind::AnswerThenStatus, s}; }
};

// A function handler: answers the call (registers, buffers, board) and
// returns the status for AL.
using FunctionHandler = uint8_t (*)(ZentiCallContext &);
using AnswerHook = std::function<void(ZentiCallContext &)>;

class ZentiHandler {
 public:
  // Serves the board with the handlers of the function table, and becomes the
  // handler that InvokeZentiSmi calls until it is destroyed.
  explicit ZentiHandler(Board &board);
  ~ZentiHandler();
  ZentiHandler(const ZentiHandler &) = delete;
  ZentiHandler &operator=(const ZentiHandler &) = delete;

  static ZentiHandler *Current();  // NULL when none lives

  // One soft SMI: regs in, regs out.
  void Invoke(ZentiRegisters &regs);

  void SetHandler(uint8_t function, FunctionHandler handler);  // NULL removes it
  bool HasHandler(uint8_t function) const { return handlers_[function] != nullptr; }

  // The next calls of a function take these steps, in order.
  void Script(uint8_t function, std::vector<ScriptStep> steps);
  // The same as statuses: 00h is the normal answer, any other status is
  // answered alone.
  void ScriptStatuses(uint8_t function, std::initializer_list<uint8_t> statuses);
  size_t ScriptLeft(uint8_t function) const { return controls_[function].script.size(); }
  // The step of every call once the script is used up, until cleared.
  void SetStanding(uint8_t function, ScriptStep step);
  // The same for every function that has no standing step of its own.
  void SetStandingForAll(ScriptStep step) { standingForAll_ = step; }
  // Edits each normal answer of the function after its handler ran.
  void SetAnswerHook(uint8_t function, AnswerHook hook);
  // Forgets the script, standing step and hook of a function.
  void ClearFaults(uint8_t function);
  void ClearAllFaults();

  // The driver's first copy into a physical buffer made once `callIndex`
  // calls are recorded fails (the call it was for raises no SMI).
  void FailCopyAtCall(size_t callIndex) {
    copyFaultAt_ = callIndex;
    copyFaultFired_ = false;
  }
  // The SMI seam asks before each copy: true when this copy fails.
  bool TakeCopyFault();
  bool CopyFaultFired() const { return copyFaultFired_; }

  // Virtual time a taken call charges (none by default).
  void SetCallCost(uint8_t function, uint64_t nanoseconds);
  void SetDefaultCallCost(uint64_t nanoseconds) { defaultCostNs_ = nanoseconds; }

  // Every call, in order, whatever became of it.
  const std::vector<ZentiCall> &Calls() const { return calls_; }
  // Taken calls (right port, value and signature) of one function.
  std::vector<ZentiCall> CallsTo(uint8_t function) const;
  size_t CountCalls(uint8_t function) const;
  // AH of every taken call, in order.
  std::vector<uint8_t> TakenFunctions() const;
  const ZentiCall *LastCall() const { return calls_.empty() ? nullptr : &calls_.back(); }
  void ClearCalls() { calls_.clear(); }

  Board &board() { return board_; }

 private:
  struct FunctionControl {
    std::deque<ScriptStep> script;
    std::optional<ScriptStep> standing;
    AnswerHook hook;
    std::optional<uint64_t> costNs;
  };

  CallOutcome Check(const ZentiRegisters &regs) const;
  // The step of this call and whether it was asked for (script or standing).
  std::pair<ScriptStep, bool> NextStep(uint8_t function);
  CallOutcome Answer(uint8_t function, ScriptStep step, bool asked, ZentiCall &record, ZentiRegisters &regs);

  Board &board_;
  std::array<FunctionHandler, 256> handlers_{};
  std::array<FunctionControl, 256> controls_{};
  std::optional<ScriptStep> standingForAll_;
  uint64_t defaultCostNs_ = 0;
  std::vector<ZentiCall> calls_;
  std::optional<size_t> copyFaultAt_;
  bool copyFaultFired_ = false;
  ZentiHandler *previous_ = nullptr;
};

}  // namespace sim
