// The warning about options that work in normal flash only.
#include <gmock/gmock.h>
#include "control/command_line/command_table.h"
#include "control/command_line/secure_flash_limits.h"
#include "driver_fixture.h"
#include "firmware/platform/platform_status.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;

using SecureFlashLimits = DriverFixture;

// The BIOS flag is set before -dc, yet -dc is listed first: the warning follows command-table
// order. Force-all is left out of the list.
TEST_F(SecureFlashLimits, ListsNormalFlashOptionsInTableOrder) {
  SetCommandFlag(CMD_REGION_BIOS, 1);
  SetCommandFlag(CMD_DISABLE_COMPARE, 1);
  SetCommandFlag(CMD_FORCE_ALL, 1);  // works in secure flash too
  EXPECT_FALSE(CheckCommandLimitationForSecureFlash());
  EXPECT_EQ(Console(),
            "\r\nWarning: The command \"-dc, -bios\" will not work in secure flash.\r\n"
            "To make the flash settings workable, please configure in platform.ini\r\n");
}

// Four flags give three names, so CMD_EC and CMD_REGION_EC are reported together as "-ec".
TEST_F(SecureFlashLimits, EcOptionNamesItsRegionRow) {
  SetCommandFlag(CMD_EC, 1);
  SetCommandFlag(CMD_REGION_EC, 1);
  SetCommandFlag(CMD_FORCE_ALP, 1);
  SetCommandFlag(CMD_UPDATE_NVS, 1);
  EXPECT_FALSE(CheckCommandLimitationForSecureFlash());
  EXPECT_THAT(Console(), HasSubstr("\"-ec, -unvs, -alp\"")) << Console();
}

TEST_F(SecureFlashLimits, OemvHostBridgeLetsAlpAndUnvsPass) {
  platform_.Pci().SetSubsystemVendorId(0x7A62);
  // ReadSubsystemVendorId must run before the check so that, for this vendor id, -alp and -unvs
  // stop being listed.
  ASSERT_TRUE(ReadSubsystemVendorId(nullptr));
  SetCommandFlag(CMD_FORCE_ALP, 1);
  SetCommandFlag(CMD_UPDATE_NVS, 1);
  SetCommandFlag(CMD_REGION_ME, 1);
  EXPECT_FALSE(CheckCommandLimitationForSecureFlash());
  EXPECT_THAT(Console(), HasSubstr("\"-me\" will not work")) << Console();
  // The transcript is cleared so the second check's output is judged alone; with -me cleared,
  // nothing limited remains, giving TRUE and no text.
  platform_.Console().ClearTranscript();
  SetCommandFlag(CMD_REGION_ME, 0);
  EXPECT_TRUE(CheckCommandLimitationForSecureFlash());
  EXPECT_EQ(Console(), "");
}

// Flags that work in secure flash alone give TRUE and print nothing.
TEST_F(SecureFlashLimits, NothingToSay) {
  SetCommandFlag(CMD_FORCE_ALL, 1);
  SetCommandFlag(CMD_NO_PAUSE, 1);
  EXPECT_TRUE(CheckCommandLimitationForSecureFlash());
  EXPECT_EQ(Console(), "");
}

}  // namespace
}  // namespace command_line_test
