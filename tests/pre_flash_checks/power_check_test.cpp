// The power check: which tests are due (settings, options, a common-flash
// answer), the battery bound, and the box of each vendor's rules.
#include <gmock/gmock.h>

#include "control/checks/power_check.h"
#include "control/command_line/command_table.h"
#include "base/run_mode.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/platform/platform_status.h"
#include "firmware_channel/channel_fixture.h"
#include "power_boxes.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace boxes = power_boxes;

// Three vendor ids. Each case's vendor picks which rule set the check follows and so which box it
// shows: the default rules, Quor or Kelmira.
constexpr uint16_t kDefault = 0x7A84, kQuor = 0x7A3D, kKelmira = 0x7A4E;
// None leaves the common-flash answer unset. Permits sends 1 in the answer's first field and
// Refuses sends 0.
enum class Answer { None, Permits, Refuses };

// ac, battery, percent and firmwareBound describe the simulated board. acFlag, batteryCheck and
// batteryBound go into IniSettings.AC_Adapter, and each entry of options is set as a command flag
// of value 1. sufficient is the expected result of CheckPowerStatus.
struct PowerCase {
  const char *name;
  uint16_t vendor;
  bool ac;
  bool battery;
  uint8_t percent;
  uint8_t firmwareBound;
  uint8_t acFlag, batteryCheck, batteryBound;  // [AC_Adapter]
  std::vector<uint8_t> options;
  Answer answer;
  bool sufficient;
  std::string box;  // empty: none
};
// Lets gtest print a failing case by its name alone, not by its bytes.
void PrintTo(const PowerCase &c, std::ostream *out) { *out << c.name; }

const std::vector<uint8_t> kNone = {};
// Short aliases for the command-table flags the options column sets.
const uint8_t AC = CMD_NO_AC_CHECK, AB = CMD_BATTERY_CHECK, FORCEIT = CMD_FORCE_IT;

// In the rows with BatteryBound 255, a low battery is judged by the firmware's bound: 15 below 20
// shows " 20". A setting bound wins when given: 29 below 30 shows " 30". A charge equal to the
// bound, 30 against 30, passes.
const PowerCase kPowerCases[] = {
    // Default rules: a box in the short form unless both tests are due.
    {"DefaultAcPresent", kDefault, true, true, 80, 20, 1, 0, 255, kNone, Answer::None, true, ""},
    {"DefaultNoAc", kDefault, false, true, 80, 20, 1, 0, 255, kNone, Answer::None, false, boxes::ShortNoAc()},
    {"DefaultNoAcSkippedByAc", kDefault, false, true, 80, 20, 1, 0, 255, {AC}, Answer::None, true, ""},
    {"DefaultNoAcWithAbIsLong", kDefault, false, true, 80, 20, 1, 0, 255, {AB}, Answer::None, false, boxes::LongNoAc()},
    {"DefaultLowBothDueIsLong", kDefault, true, true, 15, 20, 1, 1, 255, kNone, Answer::None, false,
     boxes::LongBatteryLow()},
    {"DefaultNoBatteryBothDue", kDefault, true, false, 0, 20, 1, 0, 255, {AB}, Answer::None, false,
     boxes::LongNoBattery()},
    {"DefaultLowFirmwareBound", kDefault, true, true, 15, 20, 1, 0, 255, {AC, AB}, Answer::None, false,
     boxes::ShortBatteryLow(" 20")},
    {"DefaultLowSettingBound", kDefault, true, true, 29, 20, 0, 1, 30, kNone, Answer::None, false,
     boxes::ShortBatteryLow(" 30")},
    {"DefaultEqualToBoundPasses", kDefault, false, true, 30, 20, 0, 1, 30, kNone, Answer::None, true, ""},
    {"DefaultNoBattery", kDefault, false, false, 0, 20, 0, 1, 255, kNone, Answer::None, false, boxes::ShortNoBattery()},
    {"DefaultBothDueAllWell", kDefault, true, true, 21, 20, 1, 1, 255, kNone, Answer::None, true, ""},
    {"DefaultForceitChangesNothing", kDefault, false, true, 80, 20, 1, 0, 255, {FORCEIT}, Answer::None, false,
     boxes::ShortNoAc()},
    {"DefaultPermitTakesTestsOver", kDefault, false, false, 0, 20, 1, 1, 255, {AB}, Answer::Permits, true, ""},
    {"DefaultRefusalKeepsTests", kDefault, false, true, 80, 20, 1, 0, 255, kNone, Answer::Refuses, false,
     boxes::ShortNoAc()},
    // Quor rules: three error boxes; -forceit skips every test.
    {"QuorNoAc", kQuor, false, true, 80, 20, 1, 0, 255, kNone, Answer::None, false,
     boxes::Quor("# An External power adapter must be connected.")},
    {"QuorNoBattery", kQuor, true, false, 0, 20, 1, 0, 255, {AB}, Answer::None, false,
     boxes::Quor("# Battery must be installed.")},
    {"QuorBatteryLow", kQuor, true, true, 10, 20, 1, 0, 255, {AB}, Answer::None, false,
     boxes::Quor("# Battery capacity too low.")},
    {"QuorForceit", kQuor, false, false, 0, 20, 1, 1, 255, {FORCEIT}, Answer::None, true, ""},
    {"QuorPermit", kQuor, false, true, 80, 20, 1, 0, 255, kNone, Answer::Permits, true, ""},
    // Kelmira rules: one box with the bound in use.
    {"KelmiraNoAc", kKelmira, false, true, 80, 20, 1, 0, 255, kNone, Answer::None, false, boxes::Kelmira(" 20")},
    {"KelmiraLowSettingBound", kKelmira, true, true, 30, 20, 1, 1, 35, kNone, Answer::None, false,
     boxes::Kelmira(" 35")},
    {"KelmiraForceitChangesNothing", kKelmira, false, true, 80, 5, 1, 0, 255, {FORCEIT}, Answer::None, false,
     boxes::Kelmira("  5")},
    {"KelmiraAllWell", kKelmira, true, true, 50, 20, 1, 1, 255, kNone, Answer::None, true, ""},
};

// Joins the simulated board and channel of ChannelTest with one table row as its parameter.
class PowerDecision : public ChannelTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerDecision, ShowsTheBoxOfTheRules) {
  const PowerCase &c = GetParam();
  board.identity.vendorId = c.vendor;
  // board.power takes its fields in the order ac, battery, firmwareBound, percent, which differs
  // from the field order of PowerCase.
  board.power = {c.ac, c.battery, c.firmwareBound, c.percent};
  // The board must be set up before Open, because the 10h call below reads the power state and
  // vendor from it. The settings and flags are written only after that call.
  Open();
  ASSERT_TRUE(SMI_IsSupport());  // the power state and vendor (10h)
  IniSettings.AC_Adapter.Flag = c.acFlag;
  IniSettings.AC_Adapter.BatteryCheck = c.batteryCheck;
  IniSettings.AC_Adapter.BatteryBound = c.batteryBound;
  for (uint8_t option : c.options) SetCommandFlag(option, 1);
  if (c.answer != Answer::None) {
    // Only the first field carries the decision: 1 permits, 0 refuses. The other two fields stay
    // zero.
    const CommonFlashAnswer answer = {static_cast<uint16_t>(c.answer == Answer::Permits ? 1 : 0), 0, 0};
    SetCommonFlashAnswer(&answer);
  }
  // Clears what Open and the 10h call printed, so the transcript below holds only the check's own
  // output.
  ClearConsole();

  // CheckPowerStatus may return any nonzero value for sufficient power, so the result is turned
  // into a bool before it is compared.
  EXPECT_EQ(CheckPowerStatus() != FALSE, c.sufficient);
  const std::string events = platform.Console().EventTranscript();
  if (c.box.empty()) {
    // No white-on-red attribute in the transcript means no box was drawn at all.
    EXPECT_THAT(events, Not(HasSubstr("{attr 4F}")));
  } else {
    // The shell run's banner, then the box in white on red, then white on
    // black and a line break.
    EXPECT_THAT(events, HasSubstr("Flash Utility Version 2.06\r\n"));
    EXPECT_THAT(events, HasSubstr("{attr 4F}" + c.box + "{attr 0F}\r\n"));
    // Every expected box is a whole number of 80-character rows.
    EXPECT_EQ(c.box.size() % 80, 0u);
  }
}

// Each test is named after its case's name, so the names in the table must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, PowerDecision, ::testing::ValuesIn(kPowerCases),
                         [](const ::testing::TestParamInfo<PowerCase> &info) { return info.param.name; });

TEST_F(ChannelTest, PowerCheckTracesItsRuleSetAndLogsTheDecision) {
  // Firmware bound 25 and charge 60. With the battery check forced by the command flag, 60 is
  // above 25 and the check passes.
  board.power = {true, true, 25, 60};
  Open();
  ASSERT_TRUE(SMI_IsSupport());  // the power state and vendor (10h)
  SetCommandFlag(CMD_BATTERY_CHECK, 1);
  EXPECT_TRUE(CheckPowerStatus());
  for (const char *line : {"Check AC (ini)\r\n", "Check DC (command)\r\n", " Power Status (10h)\r\n",
                           "  DC Life | 60\r\n", " DC Bound | 25\r\n", "<=== CheckPowerStatus (Default)"})
    EXPECT_THAT(Console(), HasSubstr(line));
}

TEST_F(ChannelTest, CapsuleRunShowsThePowerBoxFiveSecondsWithoutBanner) {
  board.power.acPresent = false;
  Open();
  ASSERT_TRUE(SMI_IsSupport());  // the power state and vendor (10h)
  // Capsule mode is set after the 10h call, so the run is not a shell run and the banner must not
  // appear.
  SetUefiMode(FlashRunModeCapsule);
  ClearConsole();
  const uint64_t before = platform.Clock().Nanoseconds();
  EXPECT_FALSE(CheckPowerStatus());
  // The wait is measured on the simulated clock: at least 5,000,000,000 ns, that is five seconds,
  // while the box is shown.
  EXPECT_GE(platform.Clock().Nanoseconds() - before, 5'000'000'000u);
  EXPECT_THAT(Console(), HasSubstr(power_boxes::ShortNoAc()));
  EXPECT_THAT(Console(), Not(HasSubstr("Flash Utility Version")));
}

}  // namespace
