// Tries and delays of SMI calls and verified writes: [Others] unless the
// option was given.
#include "control/command_line/argument_parser.h"
#include "control/config/ini_settings.h"
#include "control/options/retry_options.h"
#include "driver_fixture.h"

namespace command_line_test {
namespace {

// Each case writes the three [Others] settings, parses its arguments, then compares the resulting
// SMI tries, verify tries and retry delay; a tries count is the low byte of the retry value plus
// one.
struct RetryCase {
  const char *name;
  std::vector<std::u16string> arguments;
  UINT32 smiErrorRetry;        // [Others] SMIErrorRetry
  UINT32 smiErrorRetryDelay;   // [Others] SMIErrorRetryDelay
  UINT32 verifyErrorRetry;     // [Others] VerifyErrorRetry
  UINT32 smiAttempts;
  UINT64 delayMilliseconds;
  UINT32 verifyAttempts;
};

// SettingsLowByteOnly: SMIErrorRetry 256 has low byte 0, giving 1 try; VerifyErrorRetry 0x1FF has
// low byte 255, giving 256 tries. Once -rt is given, its times and delay replace both SMI
// settings, even when empty or not decimal.
const RetryCase kRetryCases[] = {
    {"SettingsDefaults", {}, 5, 100, 3, 6, 100, 4},
    {"SettingsLowByteOnly", {}, 256, 7, 0x1FF, 1, 7, 256},
    {"TimesAndDelay", {u"-rt:3,500"}, 5, 100, 3, 4, 500, 4},
    {"TimesAloneHasNoDelay", {u"-rt:3"}, 5, 100, 3, 4, 0, 4},
    {"MostTries", {u"-rt:255"}, 0, 0, 0, 256, 0, 1},
    {"TimesWrapToLowByte", {u"-rt:256,1"}, 9, 0, 0, 1, 1, 1},
    {"EmptyValueGivesOneTry", {u"-rt:"}, 9, 100, 3, 1, 0, 4},
    {"BadDecimalsGiveZero", {u"-rt:x,y"}, 9, 100, 3, 1, 0, 4},
    {"VerifyTimes", {u"-vrt:9"}, 5, 100, 3, 6, 100, 10},
    {"VerifyMostTries", {u"-vrt:255"}, 5, 100, 0, 6, 100, 256},
    {"EmptyVerifyKeepsOptionDefault", {u"-vrt:"}, 5, 100, 9, 6, 100, 4},
    {"LastOptionWins", {u"-rt:1,10", u"-rt:2"}, 5, 100, 3, 3, 10, 4},
};

class RetryTable : public DriverFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTable, AttemptsAndDelay) {
  const RetryCase &c = GetParam();
  // The settings go in before ProcessArgument, so any option it parses overrides them.
  IniSettings.Others.SMIErrorRetry = c.smiErrorRetry;
  IniSettings.Others.SMIErrorRetryDelay = c.smiErrorRetryDelay;
  IniSettings.Others.VerifyErrorRetry = c.verifyErrorRetry;
  SetArguments(c.arguments);
  ASSERT_TRUE(ProcessArgument(nullptr, nullptr));

  EXPECT_EQ(GetSmiAttemptCount(), c.smiAttempts);
  EXPECT_EQ(GetVerifyAttemptCount(), c.verifyAttempts);
  // The delay is read off the platform clock in microseconds, so WaitSmiRetryDelay must advance it
  // by exactly delayMilliseconds times 1000, which is 500000 for -rt:3,500.
  const UINT64 before = platform_.Clock().Microseconds();
  WaitSmiRetryDelay();
  EXPECT_EQ(platform_.Clock().Microseconds() - before, c.delayMilliseconds * 1000);
}

// Each case's name becomes its test name, so names must stay unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, RetryTable, ::testing::ValuesIn(kRetryCases),
                         [](const ::testing::TestParamInfo<RetryCase> &info) { return info.param.name; });

}  // namespace
}  // namespace command_line_test
