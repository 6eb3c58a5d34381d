// The wake-up alarm: the RTC alarm registers after SetAutoWakeup, in BCD
// and binary mode, for intervals that stay in the day, cross midnight, or
// are a day or more.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "control/checks/auto_wakeup.h"
#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "sim/uefi/failure.h"
#include "sim/uefi/platform.h"
#include "uefi/globals.h"

namespace {

// set: whether SetAutoWakeup should return true and write the alarm. When it is false, the alarm
// field is ignored.
struct WakeupCase {
  const char *name;
  sim::RtcTime now;
  uint32_t interval;
  bool binary;        // status register B's DM bit
  uint32_t action;    // [FlashComplete] Action
  bool shutdownFlag;  // -s
  bool set;
  sim::RtcTime alarm;
  const char *log;  // a line the detail log must hold, nullptr: none
};
void PrintTo(const WakeupCase &c, std::ostream *out) { *out << c.name; }

// Expected alarms equal now plus the interval modulo 86400 s. For example, 23:59:59 plus FFFFFFFFh
// leaves a remainder of 23295, which gives 06:28:14. The logged number is seconds since midnight:
// 10:22:30 is 37350, and 23:00 plus 7200 wraps to 3600. BCD 16 is hour 10h printed in decimal.
// Action 2 sets the alarm only with -s.
const WakeupCase kWakeupCases[] = {
    {"WithinTheDay", {10, 20, 30}, 120, false, 1, false, true, {10, 22, 30}, " SET 10:22:30 (37350)\r\n"},
    {"CrossesMidnight", {23, 59, 0}, 120, false, 1, false, true, {0, 1, 0}, " Day + 1 (60)\r\n"},
    {"ExactlyMidnight", {23, 58, 0}, 120, false, 1, false, true, {0, 0, 0}, " Day + 1 (0)\r\n"},
    {"BinaryMode", {23, 59, 0}, 120, true, 1, false, true, {0, 1, 0}, nullptr},
    {"BcdLogged", {9, 59, 59}, 1, false, 1, false, true, {10, 0, 0}, " BCD 16: 0: 0\r\n"},
    {"OneDayWakesAtTheSameTime", {8, 0, 0}, 86400, false, 1, false, true, {8, 0, 0}, nullptr},
    {"AboveOneDayTakesTheRemainder", {23, 0, 0}, 86400 * 3 + 7200, false, 1, false, true, {1, 0, 0},
     " Day + 1 (3600)\r\n"},
    {"LargestInterval", {23, 59, 59}, 0xFFFFFFFF, true, 1, false, true, {6, 28, 14}, nullptr},
    {"ShutdownOption", {12, 0, 0}, 60, false, 2, true, true, {12, 1, 0}, nullptr},
    {"RebootSetsNothing", {12, 0, 0}, 60, false, 2, false, false, {0, 0, 0}, nullptr},
};

class AutoWakeup : public ::testing::TestWithParam<WakeupCase> {
 protected:
  // The platform member is built before this body runs, so its system table can be handed to
  // UefiLibInitialize. The detail log level is what makes lines such as " SET ..." appear in the
  // transcript.
  AutoWakeup() {
    sim::SetFailureHandler([](const std::string &message) { ADD_FAILURE() << message; });
    UefiLibInitialize(nullptr, platform.SystemTable());
    SetLogSetting(0, LogLevelDetail, 1);
  }
  ~AutoWakeup() override { sim::SetFailureHandler({}); }

  sim::Platform platform;
};

TEST_P(AutoWakeup, SetsTheAlarmAfterTheInterval) {
  const WakeupCase &c = GetParam();
  platform.Clock().SetStartTime({2025, 6, 30, c.now.hour, c.now.minute, c.now.second, 0, 0, 0x07FF, 0, 0});
  // The two values differ only in 04h, the DM bit named in WakeupCase.
  platform.Rtc().SetStatusB(c.binary ? 0x06 : 0x02);
  IniSettings.FlashComplete.Action = c.action;
  if (c.shutdownFlag) SetCommandFlag(CMD_SHUTDOWN, 1);

  EXPECT_EQ(SetAutoWakeup(c.interval) != FALSE, c.set);

  const std::string log = platform.Console().Transcript();
  char enable[64];
  snprintf(enable, sizeof(enable), "[AutoWakeup] enable %02d:%02d:%02d\r\n", c.now.hour, c.now.minute, c.now.second);
  EXPECT_THAT(log, ::testing::HasSubstr(enable));
  if (c.log != nullptr) EXPECT_THAT(log, ::testing::HasSubstr(c.log));
  sim::CmosRtc &rtc = platform.Rtc();
  if (!c.set) {
    EXPECT_EQ(rtc.AlarmWrites(), 0u);
    EXPECT_EQ(rtc.StatusB(), 0x02);
    return;
  }
  EXPECT_EQ(rtc.Alarm(), c.alarm);
  EXPECT_EQ(rtc.StatusB(), (c.binary ? 0x06 : 0x02) | sim::CmosRtc::kAlarmEnable) << "alarm on, updates running";
  // There is one write for each of the seconds, minutes and hours registers (01h, 03h and 05h, as
  // the next test shows).
  EXPECT_EQ(rtc.AlarmWrites(), 3u);
  if (!c.binary) {
    // In BCD mode hour 10 is stored as 10h, that is (1 << 4) | 0.
    EXPECT_EQ(rtc.Register(0x05), ((c.alarm.hour / 10) << 4) | c.alarm.hour % 10) << "BCD";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AutoWakeup, ::testing::ValuesIn(kWakeupCases),
                         [](const ::testing::TestParamInfo<WakeupCase> &info) { return info.param.name; });

// The clock halts its updates while the three alarm registers are written.
TEST_F(AutoWakeup, WritesTheAlarmWhileTheClockIsHalted) {
  IniSettings.FlashComplete.Action = 1;
  ASSERT_TRUE(SetAutoWakeup(60));
  std::vector<std::pair<uint8_t, uint8_t>> writes;  // register, value
  uint8_t index = 0;
  // Port 70h selects the CMOS index and port 71h carries the data. The last selected index is
  // kept, so each data write is paired with its register.
  for (const sim::PortAccess &a : platform.Io().Log()) {
    if (!a.write) continue;
    if (a.port == 0x70) index = static_cast<uint8_t>(a.value);
    if (a.port == 0x71) writes.push_back({index, static_cast<uint8_t>(a.value)});
  }
  ASSERT_EQ(writes.size(), 5u);
  // The first write sets 80h in register B to halt updates; the last clears it and leaves 22h,
  // which is 02h plus the alarm enable.
  EXPECT_EQ(writes[0], (std::pair<uint8_t, uint8_t>{0x0B, 0x82}));
  EXPECT_EQ(writes[1].first, 0x01);
  EXPECT_EQ(writes[2].first, 0x03);
  EXPECT_EQ(writes[3].first, 0x05);
  EXPECT_EQ(writes[4], (std::pair<uint8_t, uint8_t>{0x0B, 0x22}));
}

// The simulated clock raises its alarm flag once the time passes the alarm.
TEST_F(AutoWakeup, AlarmFlagRisesWhenTheTimeComes) {
  IniSettings.FlashComplete.Action = 1;
  ASSERT_TRUE(SetAutoWakeup(120));
  EXPECT_EQ(ReadCmos(0x0C) & sim::CmosRtc::kAlarmFlag, 0);
  // At 119 s of the 120 s interval the flag is still down; one more second raises it.
  platform.Clock().AdvanceNanoseconds(119'000'000'000ull);
  EXPECT_EQ(ReadCmos(0x0C) & sim::CmosRtc::kAlarmFlag, 0);
  platform.Clock().AdvanceNanoseconds(1'000'000'000ull);
  EXPECT_EQ(ReadCmos(0x0C) & sim::CmosRtc::kAlarmFlag, sim::CmosRtc::kAlarmFlag);
  EXPECT_EQ(ReadCmos(0x0C) & sim::CmosRtc::kAlarmFlag, 0) << "reading C clears it";
}

}  // namespace
