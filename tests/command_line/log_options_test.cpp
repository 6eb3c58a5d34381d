// The log switches of a run: the "-dbg" and "-sdbg" pre-scan, then
// [Log_file] for what the options leave open.
#include <cstring>

#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/options/log_options.h"
#include "base/run_mode.h"
#include "driver_fixture.h"

namespace command_line_test {
namespace {

// The expected switches after the pre-scan and again after InitLogSetting, which may widen them
// from [Log_file].
struct LogCase {
  const char *name;
  std::vector<std::u16string> arguments;
  const char *iniText;  // installed platform.ini text, NULL for none
  UINT8 prescanToFile, prescanThreshold, prescanOnScreen;
  UINT8 toFile, threshold, onScreen;
};

// The pre-scan takes only the exact words dbg and sdbg after either prefix, in any case. -dbg
// turns on file logging and -sdbg screen logging, each at threshold 4. A Level above 4 is cut to 4
// (9 gives 4). After -dbg, Flag=0 and Level=1 do not lower the switches, but LogOnScreen=1 still
// adds screen output.
const LogCase kLogCases[] = {
    {"NoOptions", {u"BIOS.BIN"}, nullptr, 0, 0, 0, 0, 0, 0},
    {"DbgAlone", {u"-dbg"}, nullptr, 1, 4, 0, 1, 4, 0},
    {"SdbgAlone", {u"/SDBG"}, nullptr, 0, 4, 1, 0, 4, 1},
    {"Both", {u"BIOS.BIN", u"-Sdbg", u"/dbg"}, nullptr, 1, 4, 1, 1, 4, 1},
    {"WholeArgumentsOnly", {u"-dbg2", u"-sdbgx", u"dbg"}, nullptr, 0, 0, 0, 0, 0, 0},
    {"SettingsAlone", {}, "[Log_file]\nFlag=1\nLevel=2\nLogOnScreen=1\n", 0, 0, 0, 1, 2, 1},
    {"SettingsLevelAboveFour", {}, "[Log_file]\nFlag=1\nLevel=9\n", 0, 0, 0, 1, 4, 0},
    {"DbgWithSettingsOff", {u"-dbg"}, "[Log_file]\nFlag=0\nLevel=1\nLogOnScreen=0\n", 1, 4, 0, 1, 4, 0},
    {"DbgWithScreenSetting", {u"-dbg"}, "[Log_file]\nLogOnScreen=1\n", 1, 4, 0, 1, 4, 1},
};

class LogTable : public DriverFixture, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogTable, Switches) {
  const LogCase &c = GetParam();
  SetArguments(c.arguments);
  ProcessDebugArgument();
  EXPECT_EQ(LogSwitches.ToFile, c.prescanToFile);
  EXPECT_EQ(LogSwitches.Threshold, c.prescanThreshold);
  EXPECT_EQ(LogSwitches.OnScreen, c.prescanOnScreen);

  if (c.iniText != nullptr) {
    const UINT32 length = static_cast<UINT32>(std::strlen(c.iniText));
    // One extra zeroed byte keeps the text terminated, while SetIniBuffer is given the length
    // without that byte.
    CHAR8 *text = static_cast<CHAR8 *>(AllocateZeroMemory(length + 1));
    std::memcpy(text, c.iniText, length);
    ASSERT_TRUE(SetIniBuffer(text, length));
  }
  // Runs whether or not any settings text was installed; with none, the pre-scan result must
  // survive unchanged.
  EXPECT_TRUE(InitLogSetting());
  EXPECT_EQ(LogSwitches.ToFile, c.toFile);
  EXPECT_EQ(LogSwitches.Threshold, c.threshold);
  EXPECT_EQ(LogSwitches.OnScreen, c.onScreen);
}

using LogSetUp = DriverFixture;

TEST_F(LogSetUp, CapsuleRunIgnoresAnEarlierShellRunsOptions) {
  SetArguments({u"-dbg", u"-sdbg"});
  ProcessDebugArgument();
  // Switched to capsule mode after the pre-scan, and InitLogSetting must then clear all three
  // switches.
  SetUefiMode(FlashRunModeCapsule);
  EXPECT_TRUE(InitLogSetting());
  EXPECT_EQ(LogSwitches.ToFile, 0);
  EXPECT_EQ(LogSwitches.Threshold, 0);
  EXPECT_EQ(LogSwitches.OnScreen, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogTable, ::testing::ValuesIn(kLogCases),
                         [](const ::testing::TestParamInfo<LogCase> &info) { return info.param.name; });

}  // namespace
}  // namespace command_line_test
