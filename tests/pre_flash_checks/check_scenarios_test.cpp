// The checks before a flash as a user meets them in a shell run: an image for
// another model, an older BIOS, a laptop on battery, and the firmware's
// common-flash answer (44h), refusing or permitting with its after-flash
// action.
#include <gmock/gmock.h>

#include "power_boxes.h"
#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr sim::CompletionRequest kReturnToOs = {0, 0, 0};

class CheckScenario : public UpdateBodyTest {
 protected:
  // Nothing was written and the run returned to the OS.
  void ExpectRefusedBeforeAnyWrite() {
    EXPECT_EQ(CountTaken(0x15), 0u);
    EXPECT_EQ(Flash(), oldFlash);
    EXPECT_EQ(live().completions, std::vector<sim::CompletionRequest>{kReturnToOs});
  }
};

TEST_F(CheckScenario, LaptopOnBatteryIsRefusedWithNothingWritten) {
  board.power.acPresent = false;
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(fe.Platform().Console().EventTranscript(),
              HasSubstr("{attr 4F}" + power_boxes::ShortNoAc() + "{attr 0F}\r\n"));
  EXPECT_EQ(CountTaken(0x1A), 0u);  // the update body was never reached
  ExpectRefusedBeforeAnyWrite();
}

TEST_F(CheckScenario, CommonFlashRefusalShowsTheTextOfItsNumber) {
  board.commonFlash = {.permit = 0, .messageNumber = 2, .action = 0};
  board.power.acPresent = false;  // the refusal comes first
  WriteFile("platform.ini", "[CommonFlash]\nSwitchString=/A /B\nErrorMsg02=The battery is missing.\n");
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("Warning!\r\nThe battery is missing.\r\n"));
  EXPECT_THAT(Console(), Not(HasSubstr("Warning: No AC Connected")));
  ASSERT_EQ(live().commonFlash.received.size(), 1u);
  EXPECT_EQ(live().commonFlash.received[0].switches, (std::vector<std::string>{"/A", "/B"}));
  // After the settings and words passed on, before the power check.
  EXPECT_EQ(Taken(), Then(RunOpening(), {Call(0x44), Hook(0x00), Call(0x16)}));
  ExpectRefusedBeforeAnyWrite();
}

TEST_F(CheckScenario, CommonFlashPermitTakesOverPowerAndSetsTheAfterFlashAction) {
  board.commonFlash = {.permit = 1, .messageNumber = 0, .action = 2};
  board.power.acPresent = false;  // the firmware decided: no power test
  WriteFile("platform.ini", "[CommonFlash]\n[FlashComplete]\nAction=0\n");
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), Not(HasSubstr("No AC Connected")));
  EXPECT_GT(CountTaken(0x15), 0u);
  // Action 2 of the answer is a shutdown (1) in place of the setting's.
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0].action, 1);
  EXPECT_EQ(live().completions[0].status, 1);  // Flash Entire
}

}  // namespace
}  // namespace update_body_test
