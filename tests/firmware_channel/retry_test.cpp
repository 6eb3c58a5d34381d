// The retry rules of TriggerSmi and of the own-routine callers, on the
// virtual clock.
#include <string>

#include "channel_fixture.h"
#include "control/command_line/command_table.h"
#include "control/options/retry_options.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Trigger rows call TriggerSmi and read the status from the register block; Own rows go through
// CallOwn and so through RepeatZentiCall, whose retry rule differs per function.
enum class Path { Trigger, Own };

// One row of the retry table: the settings and optional -rt value to apply, the statuses the
// handler answers, and the call count, log count, elapsed virtual time and status the row expects.
struct RetryCase {
  const char *name;
  uint32_t settingRetries;  // [Others] SMIErrorRetry
  uint32_t settingDelay;    // [Others] SMIErrorRetryDelay
  const char16_t *rt;       // the -rt: value, or NULL
  Path path;
  // ZENTI function number that the handler scripts and counts; Own rows need one of the functions
  // OwnRoutine knows.
  uint8_t function;
  std::vector<uint8_t> script;  // statuses of the first calls
  std::optional<uint8_t> standing;  // status of every later call
  // Expected number of calls to the function: the first try plus every retry.
  size_t smis;
  size_t retryLines;            // " Call ZENTI failed." lines
  // Virtual-clock time spent in the call, in whole milliseconds, which is the sum of the waits
  // between tries.
  uint64_t delayMs;
  uint8_t finalStatus;
};

// The own routine of the function, with arguments that do not matter here.
UINT8 OwnRoutine(uint8_t function) {
  // Any function without a case raises a test failure and returns 0xFF, so a row naming an unknown
  // function fails loudly instead of passing on a made-up status.
  switch (function) {
    case 0x14:
      return ZentiSmi_14h(0x1000, 0x1000, 0xFFF00000);
    case 0x15:
      return ZentiSmi_15h(0x1000, 0x1000, 0xFFF00000);
    case 0x16:
      return ZentiSmi_16h(0, 2, 0x1000);
    case 0x21: {
      // Output byte that only 21h takes; its value is not checked here.
      UINT8 cl = 0;
      return ZentiSmi_21h(1, 0x1000, &cl);
    }
    default:
      ADD_FAILURE() << "no own routine for " << int{function};
      return 0xFF;
  }
}

// The lambda stores the routine's status and always returns TRUE, so whether RepeatZentiCall
// retries depends only on the status the handler was scripted to answer.
UINT8 CallOwn(uint8_t function) {
  auto attempt = [function](UINT8 *status) -> BOOLEAN {
    *status = OwnRoutine(function);
    return TRUE;
  };
  return RepeatZentiCall(function, attempt);
}

class RetryRule : public ChannelTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryRule, RaisesLogsAndWaitsAsTheRuleSays) {
  const RetryCase &c = GetParam();
  // The settings are written before Open and before any -rt argument is processed, so the rows can
  // show -rt taking precedence over them.
  IniSettings.Others.SMIErrorRetry = c.settingRetries;
  IniSettings.Others.SMIErrorRetryDelay = c.settingDelay;
  if (c.rt != nullptr) {
    SetCommandFlag(CMD_SMI_RETRY, 1);
    // The -rt count replaces the setting and its delay part replaces the setting's delay: "2,0"
    // with setting 5 gives 3 calls and no wait.
    ProcessSmiRetryArgument(c.rt);
  }
  Open();
  // Calls made while opening the channel are dropped so CountCalls sees only the call under test.
  handler().ClearCalls();
  handler().ScriptStatuses(c.function, {});
  std::vector<sim::ScriptStep> steps;
  for (uint8_t s : c.script) steps.push_back(sim::ScriptStep::Status(s));
  handler().Script(c.function, steps);
  // The standing status answers every call after the scripted ones run out.
  if (c.standing) handler().SetStanding(c.function, sim::ScriptStep::Status(*c.standing));
  // Cleared so the count of retry lines covers only this call.
  ClearConsole();
  const uint64_t before = platform.Clock().Nanoseconds();

  UINT8 status = 0;
  if (c.path == Path::Trigger) {
    ZentiRegisterBlock block = {};
    // TriggerSmi still returns TRUE after every try failed; the failure shows only in the status
    // held by the block.
    ASSERT_TRUE(TriggerSmi(TRUE, c.function, 0, 0, 0, nullptr, &block));
    status = ZentiStatusOf(block);
  } else {
    status = CallOwn(c.function);
  }

  EXPECT_EQ(handler().CountCalls(c.function), c.smis);
  EXPECT_EQ(CountInConsole(" Call ZENTI failed. Error Code: "), c.retryLines);
  // Integer division to whole milliseconds. Example, SettingFiveAnsweredEFhEverywhere: 1 try plus
  // 5 retries is 6 calls, each EFh is logged and followed by a 100 ms wait, so 600 ms.
  EXPECT_EQ((platform.Clock().Nanoseconds() - before) / 1000000, c.delayMs);
  EXPECT_EQ(status, c.finalStatus);
}

// A failed try is logged and waited for even when it is the last one (setting 0 is one call, one
// line, 100 ms), while the successful try is neither (third-try rows: 3 calls, 2 lines, 200 ms).
// 2Ah on 14h waits without a retry line, and with setting 0 it still waits 100 ms after its single
// call.
const RetryCase kRetryCases[] = {
    // TriggerSmi: EFh only.
    {"SettingZeroIsOneTryAndStillLogsAndWaits", 0, 100, nullptr, Path::Trigger, 0x1C, {}, 0xEF, 1, 1, 100, 0xEF},
    {"SettingFiveAnsweredEFhEverywhere", 5, 100, nullptr, Path::Trigger, 0x1C, {}, 0xEF, 6, 6, 600, 0xEF},
    {"SettingFiveAnsweredOnTheThirdTry", 5, 100, nullptr, Path::Trigger, 0x1C, {0xEF, 0xEF, 0x00}, std::nullopt, 3, 2, 200,
     0x00},
    {"Setting255Is256Tries", 255, 1, nullptr, Path::Trigger, 0x1C, {}, 0xEF, 256, 256, 256, 0xEF},
    {"RtTwoWithoutDelay", 5, 100, u"2,0", Path::Trigger, 0x1C, {}, 0xEF, 3, 3, 0, 0xEF},
    {"RtThreeWithDelay", 0, 100, u"3,50", Path::Trigger, 0x1C, {}, 0xEF, 4, 4, 200, 0xEF},
    {"RtCountWithoutDelayPart", 5, 100, u"1", Path::Trigger, 0x1C, {}, 0xEF, 2, 2, 0, 0xEF},
    {"TriggerDoesNotRetryOtherFailures", 5, 100, nullptr, Path::Trigger, 0x1C, {0x03}, std::nullopt, 1, 0, 0, 0x03},
    // Own routines: any failure but the function's own rule.
    {"OwnRetriesAnyFailure", 5, 100, nullptr, Path::Own, 0x16, {}, 0x03, 6, 6, 600, 0x03},
    {"OwnStopsOnSuccess", 5, 100, nullptr, Path::Own, 0x16, {0x25, 0xEF, 0x00}, std::nullopt, 3, 2, 200,
     0x00},
    {"OwnFollowsRt", 5, 100, u"2,10", Path::Own, 0x16, {}, 0xEF, 3, 3, 30, 0xEF},
    {"Write15hStopsOnSkipAtOnce", 5, 100, nullptr, Path::Own, 0x15, {0x29}, std::nullopt, 1, 0, 0, 0x29},
    {"Write15hRetriesUntilSkip", 5, 100, nullptr, Path::Own, 0x15, {0x25, 0x29}, std::nullopt, 2, 1, 100, 0x29},
    {"Ec21hStopsOnNotSupported", 5, 100, nullptr, Path::Own, 0x21, {0xEF}, std::nullopt, 1, 0, 0, 0xEF},
    {"Ec21hRetriesOtherFailures", 2, 100, nullptr, Path::Own, 0x21, {}, 0x25, 3, 3, 300, 0x25},
    {"Read14hRetriesMeLockOnce", 5, 100, nullptr, Path::Own, 0x14, {}, 0x2A, 2, 0, 100, 0x2A},
    {"Read14hMeLockWithinTheTries", 0, 100, nullptr, Path::Own, 0x14, {}, 0x2A, 1, 0, 100, 0x2A},
};

// The row names become the test names.
INSTANTIATE_TEST_SUITE_P(Table, RetryRule, ::testing::ValuesIn(kRetryCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Setting 1 gives two tries, and each EFh line carries its try number as two digits, 01 then 02.
TEST_F(ChannelTest, RetryLineNamesTheStatusAndTheTryNumber) {
  IniSettings.Others.SMIErrorRetry = 1;
  Open();
  handler().SetStanding(0x1C, sim::ScriptStep::Status(0xEF));
  ZentiRegisterBlock block = {};
  ASSERT_TRUE(TriggerSmi(TRUE, 0x1C, 0, 0, 0, nullptr, &block));
  EXPECT_TRUE(ConsoleHas(" Call ZENTI failed. Error Code: 0xEF, Retry Count: 01\r\n"));
  EXPECT_TRUE(ConsoleHas(" Call ZENTI failed. Error Code: 0xEF, Retry Count: 02\r\n"));
}

// The first read answered 2Ah is called a second time and logs one unlock line; the second read of
// the same load is called only once, so 14h reaches 3 calls.
TEST_F(ChannelTest, MeLockIsRetriedOnlyOncePerDriverLoad) {
  Open();
  handler().SetStanding(0x14, sim::ScriptStep::Status(0x2A));
  EXPECT_EQ(CallOwn(0x14), 0x2A);
  EXPECT_EQ(handler().CountCalls(0x14), 2u);
  EXPECT_EQ(CountInConsole(" Recall try to unlock it. Error Code: 0x2A\r\n"), 1u);
  // A later read of the same load stops at its first 2Ah.
  EXPECT_EQ(CallOwn(0x14), 0x2A);
  EXPECT_EQ(handler().CountCalls(0x14), 3u);
  // The locked-read line appears once for each 2Ah answer, three in all, while the unlock line
  // stays at one.
  EXPECT_EQ(CountInConsole(" Read failed because ME is locked.\r\n"), 3u);
  EXPECT_EQ(CountInConsole(" Recall try to unlock it."), 1u);
}

// For 21h, EFh ends the call at once and prints the not-supported line.
TEST_F(ChannelTest, Ec21hNotSupportedIsLogged) {
  Open();
  handler().ScriptStatuses(0x21, {0xEF});
  EXPECT_EQ(CallOwn(0x21), 0xEF);
  EXPECT_TRUE(ConsoleHas(" ZENTI function not support\r\n"));
}

}  // namespace
