// The firmware's after-flash action of a hand-over, mapped to the completion
// the run ends with: one row per driver load (each case starts as after one).
#include <gmock/gmock.h>

#include "secure_fixture.h"

namespace secure_flash_test {
namespace {

struct ActionRow {
  const char *name;
  uint8_t firmwareAction;
  const char *ini;
  std::vector<std::u16string> options;
  uint8_t completeAction;  // always with status 0, "AP Terminated"
};

class CompletionAction : public SecureFlashTest, public testing::WithParamInterface<ActionRow> {};

TEST_P(CompletionAction, IsTheFirmwaresActionMapped) {
  const ActionRow &row = GetParam();
  WithoutReservedMemory();
  board.secureFlash.afterFlashAction = row.firmwareAction;
  WriteFile("platform.ini", row.ini);
  Start();
  std::vector<std::u16string> arguments = {u"CAP.BIN"};
  arguments.insert(arguments.end(), row.options.begin(), row.options.end());
  EXPECT_TRUE(Run(arguments));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, row.completeAction, 0}}));
}

constexpr const char *kOverride = "[FlashSecureBIOSOverride]\nEnableFlashSecureBIOSOverride=1\nAction=3\n";

INSTANTIATE_TEST_SUITE_P(
    Actions, CompletionAction,
    testing::Values(ActionRow{"S3", 0, "", {}, 3}, ActionRow{"Reboot", 1, "", {}, 2},
                    ActionRow{"Shutdown", 2, "", {}, 1}, ActionRow{"ReturnToOs", 3, "", {}, 0},
                    ActionRow{"FourReboots", 4, "", {}, 2}, ActionRow{"FFhReboots", 0xFF, "", {}, 2},
                    // The settings take the firmware's place, in its coding.
                    ActionRow{"OverrideReturnsToOs", 0, kOverride, {}, 0},
                    ActionRow{"OverrideThenReboot", 0, kOverride, {u"-r"}, 2},
                    ActionRow{"OverrideThenShutdown", 0, kOverride, {u"-s"}, 1},
                    ActionRow{"NoRebootOption", 1, "", {u"-n"}, 0},
                    // The completion settings of a block update do not count.
                    ActionRow{"FlashCompleteSettingIgnored", 2, "[FlashComplete]\nAction=2\n", {}, 1}),
    [](const testing::TestParamInfo<ActionRow> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace secure_flash_test
