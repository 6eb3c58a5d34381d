// The handler's side of the seam: which calls it takes, how it dispatches,
// what it records, and how scripts, standing steps and hooks bend answers.
#include "firmware_fixture.h"

namespace {

using sim::CallOutcome;
using sim::ScriptStep;

constexpr uint8_t kHookPoint = 0x1F;

TEST_F(FirmwareTest, TakenCallIsAnsweredAndRecorded) {
  Start();
  sim::ZentiRegisters in = Registers(kHookPoint, 0x01);
  sim::ZentiRegisters out = Smi(in);

  EXPECT_EQ(out.al(), 0x00);
  EXPECT_EQ(out.ah(), kHookPoint);  // only AL carries the status
  ASSERT_EQ(handler().Calls().size(), 1u);
  const sim::ZentiCall &call = handler().Calls()[0];
  EXPECT_EQ(call.function, kHookPoint);
  EXPECT_EQ(call.in, in);
  EXPECT_EQ(call.out, out);
  EXPECT_EQ(call.outcome, CallOutcome::Handled);
  EXPECT_EQ(live().hookPoints.received, std::vector<uint32_t>{0x01});
}

// A call with the wrong port, command value or signature, or for a function
// nobody serves, hands the registers back as they were.
TEST_F(FirmwareTest, CallsNotTakenLeaveTheRegisters) {
  Start();
  struct Case {
    const char *name;
    void (*bend)(sim::ZentiRegisters &);
    uint8_t function;
    CallOutcome outcome;
  } cases[] = {
      {"port", [](sim::ZentiRegisters &r) { r.edx = 0xB3; }, kHookPoint, CallOutcome::WrongPort},
      {"port in DX only", [](sim::ZentiRegisters &r) { r.edx = 0x100B2 + 1; }, kHookPoint, CallOutcome::WrongPort},
      {"command value", [](sim::ZentiRegisters &r) { r.SetAl(0xEF); }, kHookPoint, CallOutcome::WrongCommandValue},
      {"signature", [](sim::ZentiRegisters &r) { r.ebx = sim::CallerSignature('K', 'V', 'R', 'T'); }, kHookPoint,
       CallOutcome::WrongSignature},
      {"no handler", [](sim::ZentiRegisters &) {}, 0x77, CallOutcome::NoHandler},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    handler().ClearCalls();
    sim::ZentiRegisters in = Registers(c.function, 0x01);
    c.bend(in);
    EXPECT_EQ(Smi(in), in);
    ASSERT_EQ(handler().Calls().size(), 1u);
    EXPECT_EQ(handler().Calls()[0].outcome, c.outcome);
    EXPECT_EQ(handler().Calls()[0].Taken(), c.outcome == CallOutcome::NoHandler);
  }
  EXPECT_TRUE(live().hookPoints.received.empty());
  EXPECT_EQ(handler().CountCalls(kHookPoint), 0u);
}

TEST_F(FirmwareTest, UpperHalfOfEdxIsNotThePort) {
  Start();
  sim::ZentiRegisters in = Registers(kHookPoint, 0x02);
  in.edx |= 0xABCD0000;
  EXPECT_EQ(Smi(in).al(), 0x00);
}

TEST_F(FirmwareTest, BoardChoosesPortValueAndSignature) {
  board.smi.commandPort = 0x2F0;
  board.smi.commandValue = 0x44;
  board.smi.callerSignature = sim::CallerSignature('A', 'B', 'C', 'D');
  Start();
  sim::ZentiRegisters in = Registers(kHookPoint, 0x05);
  EXPECT_EQ(in.ebx & 0xFF, uint32_t{'A'});  // first character in BL
  EXPECT_EQ(Smi(in).al(), 0x00);
  in.ebx = sim::kDefaultCallerSignature;
  EXPECT_EQ(Smi(in).al(), 0x44);
}

TEST_F(FirmwareTest, WithoutFirmwareTheSmiChangesNothing) {
  sim::ZentiRegisters in = Registers(kHookPoint, 0x01);
  EXPECT_EQ(Smi(in), in);
  EXPECT_TRUE(failures.empty());
}

TEST_F(FirmwareTest, NullBlockIsReported) {
  Start();
  InvokeZentiSmi(nullptr);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_TRUE(handler().Calls().empty());
}

// EFh, EFh, 00h, then the normal answer: scripted failures do no work.
TEST_F(FirmwareTest, StatusScriptAnswersInOrderThenNormally) {
  Start();
  handler().ScriptStatuses(kHookPoint, {0xEF, 0xEF, 0x00});
  EXPECT_EQ(handler().ScriptLeft(kHookPoint), 3u);
  std::vector<uint8_t> statuses;
  for (uint32_t point = 1; point <= 4; ++point) statuses.push_back(Call(kHookPoint, point).al());

  EXPECT_EQ(statuses, (std::vector<uint8_t>{0xEF, 0xEF, 0x00, 0x00}));
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(handler().ScriptLeft(kHookPoint), 0u);
  std::vector<CallOutcome> outcomes;
  for (const sim::ZentiCall &call : handler().Calls()) outcomes.push_back(call.outcome);
  EXPECT_EQ(outcomes, (std::vector<CallOutcome>{CallOutcome::Scripted, CallOutcome::Scripted, CallOutcome::Handled,
                                                 CallOutcome::Handled}));
  EXPECT_EQ(handler().CountCalls(kHookPoint), 4u);
}

// A function the board does not serve yet can still be scripted, so retry
// rules can be tested before it exists: 00h then answers AL alone.
TEST_F(FirmwareTest, ScriptStandsInForAFunctionWithoutHandler) {
  Start();
  constexpr uint8_t kWrite = 0x15;
  handler().SetHandler(kWrite, nullptr);  // as on a board that does not serve it
  handler().ScriptStatuses(kWrite, {0x29, 0x00});
  sim::ZentiRegisters in = Registers(kWrite, 0x1000, 0x20000, 0xFFF00000);
  sim::ZentiRegisters first = Smi(in);
  sim::ZentiRegisters second = Smi(in);
  sim::ZentiRegisters third = Smi(in);
  EXPECT_EQ(first.al(), 0x29);
  EXPECT_EQ(second.al(), 0x00);
  EXPECT_EQ(third, in);  // script used up: nobody serves it
  in.SetAl(0x29);
  EXPECT_EQ(first, in);  // only AL changed
  EXPECT_EQ(handler().Calls()[2].outcome, CallOutcome::NoHandler);
}

TEST_F(FirmwareTest, StandingStepsOutliveScripts) {
  Start();
  handler().SetStandingForAll(ScriptStep::Status(0xEF));
  handler().SetStanding(0x1C, ScriptStep::Status(0x21));
  handler().ScriptStatuses(0x1C, {0x00});

  EXPECT_EQ(Call(kHookPoint).al(), 0xEF);
  EXPECT_EQ(Call(0x83).al(), 0xEF);
  EXPECT_EQ(Call(0x1C).al(), 0x00);  // the script first
  EXPECT_EQ(Call(0x1C).al(), 0x21);  // then its own standing step
  EXPECT_EQ(Call(0x1C).al(), 0x21);

  handler().ClearAllFaults();
  EXPECT_EQ(Call(kHookPoint).al(), 0x00);
  EXPECT_EQ(Call(0x1C).al(), 0x00);
}

TEST_F(FirmwareTest, IgnoredCallIsTakenButChangesNothing) {
  Start();
  handler().Script(kHookPoint, {ScriptStep::Ignore()});
  sim::ZentiRegisters in = Registers(kHookPoint, 0x07);
  EXPECT_EQ(Smi(in), in);
  EXPECT_EQ(handler().Calls()[0].outcome, CallOutcome::Ignored);
  EXPECT_TRUE(handler().Calls()[0].Taken());
  EXPECT_TRUE(live().hookPoints.received.empty());
}

TEST_F(FirmwareTest, AnswerThenStatusDoesTheWorkAndReportsFailure) {
  Start();
  live().hookPoints.results[0x03] = 9;
  handler().Script(kHookPoint, {ScriptStep::AnswerThenStatus(0x25)});
  sim::ZentiRegisters out = Call(kHookPoint, 0x03);
  EXPECT_EQ(out.al(), 0x25);
  EXPECT_EQ(out.edi, 9u);
  EXPECT_EQ(live().hookPoints.received, std::vector<uint32_t>{0x03});
}

TEST_F(FirmwareTest, AnswerHookEditsNormalAnswersOnly) {
  Start();
  handler().SetAnswerHook(kHookPoint, [](sim::ZentiCallContext &context) { context.regs().edi = 300; });
  handler().ScriptStatuses(kHookPoint, {0xEF});
  EXPECT_EQ(Call(kHookPoint).edi, 0u);  // scripted: no hook
  EXPECT_EQ(Call(kHookPoint).edi, 300u);
  handler().ClearFaults(kHookPoint);
  EXPECT_EQ(Call(kHookPoint).edi, 0u);
}

TEST_F(FirmwareTest, TakenCallsChargeTheVirtualClock) {
  Start();
  handler().SetDefaultCallCost(1000);
  handler().SetCallCost(0x83, 50000);
  sim::VirtualClock &clock = platform.Clock();
  const uint64_t start = clock.Nanoseconds();

  Call(kHookPoint);
  EXPECT_EQ(clock.Nanoseconds() - start, 1000u);
  Call(0x83);
  EXPECT_EQ(clock.Nanoseconds() - start, 51000u);
  sim::ZentiRegisters wrongPort = Registers(kHookPoint);
  wrongPort.edx = 0x80;
  Smi(wrongPort);  // no SMI: no time
  EXPECT_EQ(clock.Nanoseconds() - start, 51000u);
  EXPECT_EQ(handler().Calls()[1].timeNs - start, 1000u);
}

TEST_F(FirmwareTest, RecordsSequenceOfTakenCalls) {
  Start();
  Call(0x83);
  sim::ZentiRegisters wrong = Registers(0x10);
  wrong.ebx = 0;
  Smi(wrong);
  Call(kHookPoint, 1);
  Call(0x1C);
  EXPECT_EQ(handler().TakenFunctions(), (std::vector<uint8_t>{0x83, kHookPoint, 0x1C}));
  EXPECT_EQ(handler().Calls().size(), 4u);
  EXPECT_EQ(handler().CallsTo(kHookPoint).size(), 1u);
  EXPECT_EQ(handler().LastCall()->function, 0x1C);
}

// The handler of a later firmware serves until it goes, then the earlier one again.
TEST_F(FirmwareTest, NewestFirmwareServes) {
  Start();
  sim::Board other;
  other.smi.commandValue = 0x55;
  {
    sim::ZentiHandler second(other);
    EXPECT_EQ(sim::ZentiHandler::Current(), &second);
  }
  EXPECT_EQ(sim::ZentiHandler::Current(), &handler());
}

}  // namespace
