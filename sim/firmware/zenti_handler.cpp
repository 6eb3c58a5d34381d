/*
 * Dispatches each soft SMI register block through Check, NextStep and Answer, then appends a
 * ZentiCall record. Check refuses the call unless DX, AL and EBX match the board; NextStep picks
 * the step the tests asked for; Answer runs the handler or stands in for it. The live handler is a
 * process-wide pointer: each constructor saves the previous one and takes its place, so handlers
 * nest like a stack. Per-function script, standing step, hook and cost all live in the controls_
 * array, indexed by the function byte.
 */
#include "sim/firmware/zenti_handler.h"

#include "sim/firmware/zenti_functions.h"
#include "sim/uefi/platform.h"

namespace sim {
namespace {

// The most recently constructed handler still alive; Current() returns it.
ZentiHandler *gCurrent = nullptr;

// Without a platform every record is stamped 0, so timestamps only order calls made while a
// Platform exists.
uint64_t Now() { return Platform::Exists() ? Platform::Current().Clock().Nanoseconds() : 0; }

}  // namespace

ZentiHandler::ZentiHandler(Board &board) : board_(board), previous_(gCurrent) {
  for (const ZentiFunctionRow &row : ZentiFunctionTable()) handlers_[row.function] = row.handler;
  gCurrent = this;
}

ZentiHandler::~ZentiHandler() {
  // Only the current handler hands the slot back to the one it displaced; destroying any other
  // handler leaves the slot as it is.
  if (gCurrent == this) gCurrent = previous_;
}

ZentiHandler *ZentiHandler::Current() { return gCurrent; }

void ZentiHandler::SetHandler(uint8_t function, FunctionHandler handler) { handlers_[function] = handler; }

void ZentiHandler::Script(uint8_t function, std::vector<ScriptStep> steps) {
  // Appends, so new steps queue behind any that earlier calls have not used up yet.
  for (const ScriptStep &step : steps) controls_[function].script.push_back(step);
}

void ZentiHandler::ScriptStatuses(uint8_t function, std::initializer_list<uint8_t> statuses) {
  // Status 0 maps to Answer, which still runs the handler, rather than to a bare status of 0.
  for (uint8_t status : statuses)
    controls_[function].script.push_back(status == 0 ? ScriptStep::Answer() : ScriptStep::Status(status));
}

void ZentiHandler::SetStanding(uint8_t function, ScriptStep step) { controls_[function].standing = step; }

void ZentiHandler::SetAnswerHook(uint8_t function, AnswerHook hook) { controls_[function].hook = std::move(hook); }

void ZentiHandler::ClearFaults(uint8_t function) {
  FunctionControl &control = controls_[function];
  control.script.clear();
  control.standing.reset();
  control.hook = nullptr;
}

void ZentiHandler::ClearAllFaults() {
  // An unsigned counter is used because a uint8_t counter would wrap at 255 and never reach 256.
  for (unsigned f = 0; f < 256; ++f) ClearFaults(static_cast<uint8_t>(f));
  // The all-function standing step is cleared here only; ClearFaults on a single function leaves
  // it in place.
  standingForAll_.reset();
}

bool ZentiHandler::TakeCopyFault() {
  // Fires when the number of records equals the index; FailCopyAtCall(2) fails the first copy
  // asked for after two calls are recorded. It fires once and then disarms.
  if (!copyFaultAt_ || *copyFaultAt_ != calls_.size()) return false;
  copyFaultAt_.reset();
  copyFaultFired_ = true;
  return true;
}

void ZentiHandler::SetCallCost(uint8_t function, uint64_t nanoseconds) { controls_[function].costNs = nanoseconds; }

CallOutcome ZentiHandler::Check(const ZentiRegisters &regs) const {
  // The port write raises no SMI elsewhere; another command value belongs to
  // another SMI handler; another caller is refused.
  if (regs.dx() != board_.smi.commandPort) return CallOutcome::WrongPort;
  if (regs.al() != board_.smi.commandValue) return CallOutcome::WrongCommandValue;
  if (regs.ebx != board_.smi.callerSignature) return CallOutcome::WrongSignature;
  return CallOutcome::Handled;
}

// Priority runs script, then the function's standing step, then the one for all functions, then
// the normal answer with asked = false. Only script steps are consumed.
std::pair<ScriptStep, bool> ZentiHandler::NextStep(uint8_t function) {
  FunctionControl &control = controls_[function];
  if (!control.script.empty()) {
    ScriptStep step = control.script.front();
    control.script.pop_front();
    return {step, true};
  }
  if (control.standing) return {*control.standing, true};
  if (standingForAll_) return {*standingForAll_, true};
  return {ScriptStep::Answer(), false};
}

CallOutcome ZentiHandler::Answer(uint8_t function, ScriptStep step, bool asked, ZentiCall &record,
                                 ZentiRegisters &regs) {
  switch (step.kind) {
    case ScriptStep::Kind::Ignore:
      return CallOutcome::Ignored;
    case ScriptStep::Kind::Status:
      regs.SetAl(step.status);
      return CallOutcome::Scripted;
    case ScriptStep::Kind::Answer:
    case ScriptStep::Kind::AnswerThenStatus:
      break;
  }
  CallOutcome outcome;
  // An empty slot falls through to the asked/not-asked choice below.
  if (FunctionHandler handler = handlers_[function]) {
    ZentiCallContext context(board_, record, regs);
    regs.SetAl(handler(context));
    // The hook runs after AL holds the handler's status, so it can overwrite AL as well as
    // buffers.
    if (controls_[function].hook) controls_[function].hook(context);
    outcome = CallOutcome::Handled;
  } else if (asked) {
    // A script stands in for a function the board does not implement yet.
    regs.SetAl(0);
    outcome = CallOutcome::Scripted;
  } else {
    // Returning here skips the AnswerThenStatus overwrite and leaves the registers untouched.
    return CallOutcome::NoHandler;
  }
  // Applied after both the handler and the hook, so the scripted status always ends up in AL.
  if (step.kind == ScriptStep::Kind::AnswerThenStatus) regs.SetAl(step.status);
  return outcome;
}

void ZentiHandler::Invoke(ZentiRegisters &regs) {
  // The record's in and out fields both start as the caller's registers. Its function is read from
  // AH even for refused calls, and the timestamp is taken before any cost advances the clock.
  ZentiCall record{regs.ah(), regs, regs, CallOutcome::Handled, {}, {}, Now()};
  // All work goes into a copy; refused, ignored and unhandled calls leave it equal to the input,
  // so AL reads back the command value.
  ZentiRegisters work = regs;
  record.outcome = Check(regs);
  if (record.outcome == CallOutcome::Handled) {
    auto [step, asked] = NextStep(record.function);
    record.outcome = Answer(record.function, step, asked, record, work);
    // Cost is charged for every call that passed Check, even Ignored or NoHandler outcomes. A
    // per-function cost of 0 overrides a nonzero default.
    const std::optional<uint64_t> &cost = controls_[record.function].costNs;
    uint64_t ns = cost ? *cost : defaultCostNs_;
    if (ns != 0 && Platform::Exists()) Platform::Current().Clock().AdvanceNanoseconds(ns);
  }
  record.out = work;
  regs = work;
  calls_.push_back(std::move(record));
}

// Keeps only records whose Taken() holds, so calls refused by Check are left out.
std::vector<ZentiCall> ZentiHandler::CallsTo(uint8_t function) const {
  std::vector<ZentiCall> out;
  for (const ZentiCall &call : calls_)
    if (call.Taken() && call.function == function) out.push_back(call);
  return out;
}

size_t ZentiHandler::CountCalls(uint8_t function) const {
  size_t count = 0;
  for (const ZentiCall &call : calls_)
    if (call.Taken() && call.function == function) ++count;
  return count;
}

std::vector<uint8_t> ZentiHandler::TakenFunctions() const {
  std::vector<uint8_t> out;
  for (const ZentiCall &call : calls_)
    if (call.Taken()) out.push_back(call.function);
  return out;
}

}  // namespace sim
