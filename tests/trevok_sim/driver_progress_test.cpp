// How far a failed run got, from its calls and its console's last rows.
#include <gtest/gtest.h>

#include "driver_progress.h"

namespace {

sim::ZentiCall Taken(uint8_t function) {
  sim::ZentiCall call{};
  call.function = function;
  call.outcome = sim::CallOutcome::Handled;
  return call;
}

// 1Ah with its action in CL, answered with status.
sim::ZentiCall OemOdmCall(uint8_t action, uint8_t status) {
  sim::ZentiCall call = Taken(0x1A);
  call.in.SetCl(action);
  call.out.SetAl(status);
  return call;
}

TEST(DriverProgress, TheStepsTakenAndTheConsolesLastMessage) {
  const std::vector<std::string> box = {
      "   Banner",
      "",
      "#==============================================================================#",
      "#                           Warning: No AC Connected                           #",
      "# This process requires AC power to avoid an accidental power-off during an    #",
      "# update.                                                                      #",
      "#==============================================================================#"};
  const simtool::DriverProgress stopped = simtool::ProgressOf({Taken(0x10), Taken(0x19)}, false, "", box);
  EXPECT_FALSE(stopped.judgedBiosImage);
  EXPECT_FALSE(stopped.tookEcImage);
  EXPECT_TRUE(stopped.passedSetup);
  EXPECT_EQ(stopped.lastMessage,
            "Warning: No AC Connected. This process requires AC power to avoid an accidental power-off during an "
            "update.");
  EXPECT_EQ(stopped.refusedArgument, std::nullopt);

  const simtool::DriverProgress refused =
      simtool::ProgressOf({}, false, "", {"Banner", "", "Error command: -zzz (Invalid command)", "", ""});
  EXPECT_EQ(refused.refusedArgument, "-zzz");
  EXPECT_FALSE(refused.passedSetup);

  EXPECT_TRUE(simtool::ProgressOf({Taken(0x21)}, false, "", {}).tookEcImage);
  EXPECT_FALSE(simtool::ProgressOf({Taken(0x17)}, true, "", {}).judgedBiosImage);
  EXPECT_TRUE(simtool::ProgressOf({}, true, "\r   Loading New BIOS Image: Done\r\n", {}).judgedBiosImage);
}

// A shell run asks for the region map (17h) before its platform checks, and
// tells the firmware that the update begins (1Ah, action 1) only after them,
// just before it lays the image out by its size.
TEST(DriverProgress, AShellRunJudgedItsImageOnlyPastThePlatformChecksOrAtAnImageWithoutPlatformInfo) {
  const std::string versionRefused = "New     BIOS Version: 1.01.00\r\n\r\n"
                                     "The version of ROM file is not newer than current BIOS.\r\n";
  struct Case {
    const char *name;
    std::vector<sim::ZentiCall> calls;
    std::string console;
    bool judged;
  };
  const Case cases[] = {
      {"the region map, then a version check stopped it", {Taken(0x17), Taken(0x4D)}, versionRefused, false},
      {"the update began", {Taken(0x17), OemOdmCall(1, 0x00)}, "", true},
      {"the update began on a firmware without 1Ah", {OemOdmCall(1, 0xEF)}, "", true},
      {"the firmware refused the update's beginning", {OemOdmCall(1, 0x03)}, "", false},
      {"only the update's end reported", {OemOdmCall(2, 0x00)}, "", false},
      {"no platform info in the image", {Taken(0x17)}, "Error: Get image platform info failed.\r\n", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(simtool::ProgressOf(c.calls, false, c.console, {}).judgedBiosImage, c.judged) << c.name;
}

}  // namespace
