// EndProgram: hook point "AP Terminate", the wait before a completion that
// is not a return to the OS, the capsule-run rules of one vendor; and the
// key pause at the end of a successful run.
#include <unistd.h>

#include <cstdio>

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "base/run_mode.h"
#include "firmware/platform/flash_complete.h"
#include "shell_run_fixture.h"
#include "uefi/globals.h"

namespace shell_run_test {
namespace {

// Nanoseconds, the unit of the handler's recorded call times.
constexpr uint64_t kSecond = 1'000'000'000;

// One EndProgram case: the mode and vendor that are set after the run, and the completion and wait
// it must lead to.
struct EndCase {
  const char *name;
  uint8_t runMode;
  uint16_t vendorId;
  std::vector<uint8_t> options;  // CommandTable ids set before EndProgram
  bool setEntireFlash;           // SetStatus_16h(EFh, 1) as a finished update does
  sim::CompletionRequest completion;
  bool waits;                    // 2 s between the hook point and the completion
};
void PrintTo(const EndCase &c, std::ostream *out) { *out << c.name; }

// CMD_NO_REBOOT wins over CMD_REBOOT, giving action 0 with no wait. Vendor 0x7A3D waits like any
// other in shell mode, but never waits in capsule mode, whether it is forced with -nopause or not
// forced at all.
const EndCase kEndCases[] = {
    {"ShellReturnToOs", FlashRunModeShell, 0x7A84, {}, false, {0, 0, 0}, false},
    {"ShellRebootFromSettings", FlashRunModeShell, 0x7A84, {}, true, {0, 2, 1}, true},
    {"ShellShutdownOption", FlashRunModeShell, 0x7A84, {CMD_SHUTDOWN}, true, {0, 1, 1}, true},
    {"ShellNoRebootOption", FlashRunModeShell, 0x7A84, {CMD_REBOOT, CMD_NO_REBOOT}, true, {0, 0, 1}, false},
    {"ShellHoldVendorWaitsToo", FlashRunModeShell, 0x7A3D, {CMD_FORCE_IT}, true, {0, 2, 1}, true},
    {"CapsuleOtherVendorWaits", FlashRunModeCapsule, 0x7A84, {CMD_FORCE_IT}, true, {0, 2, 1}, true},
    {"CapsuleHoldVendorNeverWaits", FlashRunModeCapsule, 0x7A3D, {}, true, {0, 2, 1}, false},
    {"CapsuleHoldVendorNoPause", FlashRunModeCapsule, 0x7A3D, {CMD_FORCE_IT, CMD_NO_PAUSE}, true, {0, 2, 1}, false},
};

class EndProgramTable : public ShellRunTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndProgramTable, SendsTheCompletionTheRunLeft) {
  const EndCase &c = GetParam();
  board.identity.vendorId = c.vendorId;
  Start();
  ASSERT_TRUE(RunWithoutEnd({u"-pw"}));  // the channel is open, the run over
  // The mode is switched only after the run, so that just EndProgram sees it.
  SetUefiMode(c.runMode);
  for (uint8_t id : c.options) SetCommandFlag(id, 1);
  if (c.setEntireFlash) SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_ENTIRE);
  const size_t before = Taken().size();

  fe.Functions().EndProgram();

  // EndProgram must make exactly these two calls: the hook point, then the completion.
  EXPECT_EQ(TakenFrom(before), (std::vector<TakenCall>{Hook(0x00), Call(0x16)}));
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], c.completion);
  // The wait is measured from the last 1Fh call, the hook point, to the last 16h call. A case that
  // waits must take 2 s or more and under 3 s; any other case must take under 1 s.
  const uint64_t waited = handler().CallsTo(0x16).back().timeNs - handler().CallsTo(0x1F).back().timeNs;
  if (c.waits) {
    EXPECT_GE(waited, 2 * kSecond);
    EXPECT_LT(waited, 3 * kSecond);
  } else {
    EXPECT_LT(waited, kSecond);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EndProgramTable, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase> &info) { return info.param.name; });

// The capsule run of the 0x7A3D vendor forced without -nopause: the
// completion goes out as a return to the OS and EndProgram never returns.
sim::ZentiHandler *heldHandler = nullptr;
// Counts Stall calls inside the death-test child; it starts at 0 there because the child is forked
// before any stall.
int heldStalls = 0;

// Stands in for gBS->Stall while EndProgram holds the screen. On the hundredth stall it prints the
// completions sent so far and the keys read, then ends the child with code 0. When nothing was
// sent, action and status print as 9, which the expected text never matches.
EFI_STATUS EFIAPI CountStallsWhileHeld(UINTN) {
  if (++heldStalls == 100) {
    const std::vector<sim::CompletionRequest> &sent = heldHandler->board().completions;
    std::fprintf(stderr, "held after %zu completion, action %u status %u, keys read %zu\n", sent.size(),
                 sent.empty() ? 9u : sent.back().action, sent.empty() ? 9u : sent.back().status,
                 sim::Platform::Current().Keys().KeysConsumed());
    _exit(0);
  }
  return EFI_SUCCESS;
}

TEST_F(ShellRunTest, CapsuleHoldVendorForcedRunStaysAtTheLastScreen) {
  board.identity.vendorId = 0x7A3D;
  Start();
  ASSERT_TRUE(RunWithoutEnd({u"-pw"}));
  SetUefiMode(FlashRunModeCapsule);
  SetCommandFlag(CMD_FORCE_IT, 1);
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_ENTIRE);
  heldHandler = &handler();
  // The block runs in a child process, so the Stall override does not reach the parent. If
  // EndProgram returns, exit code 1 fails the test. The expected text asks for one completion that
  // returns to the OS (action 0, status 0) and no key read.
  EXPECT_EXIT(
      {
        gBS->Stall = &CountStallsWhileHeld;
        fe.Functions().EndProgram();
        std::fprintf(stderr, "EndProgram returned\n");
        _exit(1);
      },
      ::testing::ExitedWithCode(0), "held after 1 completion, action 0 status 0, keys read 0");
}

// With no Pause setting loaded, the call prints nothing and makes no calls.
TEST_F(ShellRunTest, PauseIfRequestedDoesNothingWithoutPause) {
  Start();
  ASSERT_TRUE(RunWithoutEnd({u"-pw"}));
  fe.Console().ClearTranscript();
  const size_t before = Taken().size();
  PauseIfRequested();
  EXPECT_EQ(Console(), "");
  EXPECT_EQ(Taken().size(), before);
}

TEST_F(ShellRunTest, PauseIfRequestedWaitsForOneKeyBetweenDialogHookPoints) {
  Start();
  ASSERT_TRUE(RunWithoutEnd({u"-pw"}));
  std::string text = "[FlashComplete]\nPause=1\n";
  UINT32 size = static_cast<UINT32>(text.size());
  // The text is parsed as platform INI settings; its size is passed by pointer.
  LoadConfig(text.data(), &size, 0, 0);
  fe.Console().ClearTranscript();
  fe.Keys().PushText(u"x");
  const size_t before = Taken().size();
  PauseIfRequested();
  EXPECT_EQ(Console(), "\r\n                           Press any key to continue... ");
  EXPECT_EQ(fe.Keys().KeysConsumed(), 1u);
  EXPECT_EQ(TakenFrom(before), (std::vector<TakenCall>{Hook(0x05), Hook(0x06)}));
}

// PauseWarning names a key of [MessageStringTable], and that key's value replaces the default
// prompt; the leading line break and the indentation stay.
TEST_F(ShellRunTest, PauseIfRequestedTakesItsTextFromTheMessageTable) {
  Start();
  ASSERT_TRUE(RunWithoutEnd({u"-pw"}));
  std::string text =
      "[FlashComplete]\nPause=1\nPauseWarning=MsgPause\n[MessageStringTable]\nMsgPause=Done, press a key\n";
  UINT32 size = static_cast<UINT32>(text.size());
  LoadConfig(text.data(), &size, 0, 0);
  fe.Console().ClearTranscript();
  fe.Keys().PushText(u" ");
  PauseIfRequested();
  EXPECT_EQ(Console(), "\r\n                           Done, press a key ");
}

}  // namespace
}  // namespace shell_run_test
