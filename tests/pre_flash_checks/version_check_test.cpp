// The BIOS version check: when it is due ([Bios_Version_Check] Flag, the
// firmware's switch, -mc, the Quor rules), the firmware's veto through 45h
// and the driver's own comparison, by the default rule or the format of
// [BIOSVersionFormat], as one table.
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "control/checks/version_check.h"
#include "control/checks/version_compare.h"
#include "control/command_line/command_table.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"
#include "firmware_channel/channel_fixture.h"

namespace {

constexpr uint16_t kDefaultVendor = 0x7A84, kQuorVendor = 0x7A3D;
enum class Firmware { Passes, Refuses, Fails, NoFunction };
constexpr UINT8 NOT_DUE = 0xFF;

struct VersionCheckCase {
  const char *name;
  uint16_t vendor;
  uint32_t flag;          // [Bios_Version_Check] Flag
  uint8_t checkByBios;    // [Bios_Version_Check] CheckByBios
  bool versionSwitch;     // 11h: check the model version
  bool allowSame;         // 11h: allow the same version
  const char *format;     // [BIOSVersionFormat] VersionFormat; nullptr: off
  bool mc;                // -mc given
  Firmware firmware;      // its 45h answer
  std::string board;
  std::string image;
  UINT8 result;           // NOT_DUE: the check is not due
  size_t asked;           // 45h calls
};
void PrintTo(const VersionCheckCase &c, std::ostream *out) { *out << c.name; }

constexpr Firmware PASS = Firmware::Passes, REFUSE = Firmware::Refuses, FAIL = Firmware::Fails;

const VersionCheckCase kVersionCheckCases[] = {
    // Flag 0 to 2: the driver compares; the firmware only when CheckByBios.
    {"Flag0Off", kDefaultVendor, 0, 0, true, false, nullptr, false, PASS, "1.00.00", "0.90.00", NOT_DUE, 0},
    {"Flag1Newer", kDefaultVendor, 1, 0, false, false, nullptr, false, PASS, "1.00.00", "1.01.00", VERSION_NEWER, 0},
    {"Flag1Older", kDefaultVendor, 1, 0, false, false, nullptr, false, PASS, "1.00.00", "0.90.00", VERSION_OLDER, 0},
    {"Flag1SameRefused", kDefaultVendor, 1, 0, false, false, nullptr, false, PASS, "1.00.00", "1.00.00",
     VERSION_SAME_NOT_ALLOWED, 0},
    {"Flag1SameAllowedBySwitch", kDefaultVendor, 1, 0, false, true, nullptr, false, PASS, "1.00.00", "1.00.00",
     VERSION_SAME, 0},
    {"Flag1CheckByBiosRefuses", kDefaultVendor, 1, 1, false, false, nullptr, false, REFUSE, "1.00.00", "1.01.00",
     VERSION_NOT_ALLOWED_BY_BIOS, 1},
    {"Flag1CheckByBiosFails", kDefaultVendor, 1, 1, false, false, nullptr, false, FAIL, "1.00.00", "1.01.00",
     VERSION_ZENTI_FAILED, 1},
    {"Flag1CheckByBiosPassesThenCompares", kDefaultVendor, 1, 1, false, false, nullptr, false, PASS, "1.00.00",
     "0.90.00", VERSION_OLDER, 1},
    // 45h not supported (EFh, nothing taken): the version passes the firmware.
    {"Flag1WithoutTheFunction", kDefaultVendor, 1, 1, false, false, nullptr, false, Firmware::NoFunction, "1.00.00",
     "0.90.00", VERSION_OLDER, 0},
    {"Flag2SwitchOff", kDefaultVendor, 2, 0, false, false, nullptr, false, PASS, "1.00.00", "0.90.00", NOT_DUE, 0},
    {"Flag2SwitchOn", kDefaultVendor, 2, 0, true, false, nullptr, false, PASS, "1.00.00", "0.90.00", VERSION_OLDER, 0},
    // Flag 3: the firmware alone decides; 4: the firmware, then the driver.
    {"Flag3FirmwarePassesAnOlder", kDefaultVendor, 3, 0, false, false, nullptr, false, PASS, "1.00.00", "0.90.00",
     VERSION_INVALID, 1},
    {"Flag3FirmwareRefuses", kDefaultVendor, 3, 0, false, false, nullptr, false, REFUSE, "1.00.00", "1.01.00",
     VERSION_NOT_ALLOWED_BY_BIOS, 1},
    {"Flag4BothOlder", kDefaultVendor, 4, 0, false, false, nullptr, false, PASS, "1.00.00", "0.90.00", VERSION_OLDER, 1},
    {"Flag4FirmwareFails", kDefaultVendor, 4, 0, false, false, nullptr, false, FAIL, "1.00.00", "0.90.00",
     VERSION_ZENTI_FAILED, 1},
    {"Flag5Invalid", kDefaultVendor, 5, 0, true, false, nullptr, false, PASS, "1.00.00", "0.90.00", NOT_DUE, 0},
    {"McTurnsItOff", kDefaultVendor, 1, 1, true, false, nullptr, true, PASS, "1.00.00", "0.90.00", NOT_DUE, 0},
    // Versions no comparison can use pass.
    {"BoardNotAvailable", kDefaultVendor, 1, 0, false, false, nullptr, false, PASS, "n/A", "0.90.00", VERSION_INVALID, 0},
    {"ImageEmpty", kDefaultVendor, 1, 0, false, false, nullptr, false, PASS, "1.00.00", "", VERSION_INVALID, 0},
    {"ImageNotAvailableReadsAsZero", kDefaultVendor, 1, 0, false, false, nullptr, false, PASS, "1.00.00", "N/A",
     VERSION_OLDER, 0},
    {"LongVersionsAreCut", kDefaultVendor, 1, 0, false, true, nullptr, false, PASS, std::string(255, '7'),
     std::string(255, '7') + "1", VERSION_SAME, 0},
    // The format rule in place of the default one.
    {"FormatIgnoresTheFirstPiece", kDefaultVendor, 1, 0, false, false, "X.NN.NN", false, PASS, "1.00.05", "2.00.04",
     VERSION_OLDER, 0},
    {"FormatSameRefused", kDefaultVendor, 1, 0, false, false, "N.NN.NN", false, PASS, "1.00.05", "1.00.05",
     VERSION_SAME_NOT_ALLOWED, 0},
    {"FormatLengthWrong", kDefaultVendor, 1, 0, false, false, "NN.NN", false, PASS, "1.00.05", "1.00.06",
     VERSION_FORMAT_INVALID, 0},
    // Quor: always due, -mc or not; the driver compares, the firmware is
    // asked by the whole check instead.
    {"QuorAlwaysDue", kQuorVendor, 0, 1, false, false, nullptr, true, REFUSE, "1.00.00", "0.90.00", VERSION_OLDER, 0},
    {"QuorFlag3StillCompares", kQuorVendor, 3, 0, false, false, nullptr, false, REFUSE, "1.00.00", "1.01.00",
     VERSION_NEWER, 0},
};

class VersionCheck : public ChannelTest, public ::testing::WithParamInterface<VersionCheckCase> {};

TEST_P(VersionCheck, DecidesWhoComparesAndWhatComesOut) {
  const VersionCheckCase &c = GetParam();
  board.identity.vendorId = c.vendor;
  board.identity.SetSwitches({.checkModelVersion = c.versionSwitch, .allowSameVersionUpdate = c.allowSame});
  board.conditionalData.supported = c.firmware != Firmware::NoFunction;
  board.conditionalData.pass = c.firmware != Firmware::Refuses;
  Open();
  ASSERT_TRUE(SMI_IsSupport());  // the vendor (10h)
  PlatformInfo info = {};
  ASSERT_TRUE(SMI_GetPlatformInfo(&info));  // the switches (11h)
  if (c.firmware == Firmware::Fails) handler().SetStanding(0x45, {sim::ScriptStep::Kind::AnswerThenStatus, 0x03});
  IniSettings.Bios_Version_Check.Flag = c.flag;
  IniSettings.Bios_Version_Check.CheckByBios = c.checkByBios;
  if (c.format != nullptr) {
    IniSettings.BIOSVersionFormat.BIOSVFEnable = 1;
    std::snprintf(IniSettings.BIOSVersionFormat.VersionFormat, INI_STRING_SIZE, "%s", c.format);
  }
  if (c.mc) SetCommandFlag(CMD_SKIP_MODEL_CHECK, 1);

  const bool due = IsNeedToCheckBiosVersion();
  EXPECT_EQ(due, c.result != NOT_DUE);
  if (due) {
    const UINT8 result = static_cast<INT32>(c.flag) >= 3 ? CompareBiosVersionNew(c.board.c_str(), c.image.c_str())
                                                         : CompareBiosVersionOld(c.board.c_str(), c.image.c_str());
    EXPECT_EQ(result, c.result);
  }
  ASSERT_EQ(live().conditionalData.received.size(), c.asked);
  for (const sim::ConditionalRequest &request : live().conditionalData.received) {
    EXPECT_EQ(request.type, 4);    // a BIOS version
    EXPECT_EQ(request.format, 1);
    EXPECT_EQ(std::string(request.data.begin(), request.data.end()), c.image);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, VersionCheck, ::testing::ValuesIn(kVersionCheckCases),
                         [](const ::testing::TestParamInfo<VersionCheckCase> &info) { return info.param.name; });

TEST_F(ChannelTest, VersionCheckLogsTheVersionsTheRuleAndItsResult) {
  Open();
  ASSERT_TRUE(SMI_IsSupport());
  IniSettings.Bios_Version_Check.Flag = 1;
  ASSERT_TRUE(IsNeedToCheckBiosVersion());
  EXPECT_EQ(CompareBiosVersionOld("1.00.00", "0.90.00"), VERSION_OLDER);
  for (const char *line : {" Enable by ini (Flag)\r\n", " Board BIOS Version: [1.00.00]\r\n",
                           "  Image BIOS Version: [0.90.00]\r\n", " Check with default rule. (2)[Older version]\r\n"})
    EXPECT_THAT(Console(), ::testing::HasSubstr(line));
}

}  // namespace
