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
  EXPECT_FALSE(stopped.tookBiosImage);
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

  EXPECT_TRUE(simtool::ProgressOf({Taken(0x17)}, false, "", {}).tookBiosImage);
  EXPECT_TRUE(simtool::ProgressOf({Taken(0x21)}, false, "", {}).tookEcImage);
  EXPECT_FALSE(simtool::ProgressOf({Taken(0x17)}, true, "", {}).tookBiosImage);
  EXPECT_TRUE(simtool::ProgressOf({}, true, "\r   Loading New BIOS Image: Done\r\n", {}).tookBiosImage);
}

}  // namespace
