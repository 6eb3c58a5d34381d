// A capsule that carries a BIOS image: written from the driver's own slots
// with the settings of its INI slot, the progress the firmware sees, and the
// ways such a run ends.
#include "capsule_run_fixture.h"

namespace capsule_run_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class BiosCapsule : public CapsuleRunTest {
 protected:
  BiosCapsule() {
    SetBios();
    SetIni("[FlashComplete]\nAction=2\n");
  }
};

TEST_F(BiosCapsule, WritesTheImageAroundTheKeptBlocksWithTheSlotsSettings) {
  InstallProgress();
  Start();
  EXPECT_TRUE(RunCapsule());

  EXPECT_TRUE(Flash() == Expected());
  EXPECT_EQ(TakenAroundRomAccess(), update_body_test::Then(CapsuleOpening(), {
                                                               Call(0x4D),  // the firmware's image check: allowed
                                                               Call(0x41),  // PFAT support? no
                                                               Call(0x1A),  // the update begins
                                                               Hook(0x03),  // Before Write ROM
                                                               Hook(0x0A),  // After Write ROM
                                                               Call(0x1A),  // it succeeded
                                                               Hook(0x00),  // AP Terminate
                                                               Call(0x16),  // flash complete
                                                           }));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  // Flash Entire, with the action of the INI slot's settings.
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 1}}));
  EXPECT_EQ(live().flash.counters.Smis(0x15), (kRomSize - kPrivateSize) / kBlock);
  EXPECT_FALSE(HasOverride(u"FlashINISettings"));

  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr("Loading New BIOS Image: Done"));
  EXPECT_THAT(console, HasSubstr("Update Progress: Completed"));
  EXPECT_EQ(console.find("Loading EC Image"), std::string::npos);
  EXPECT_EQ(fe.Functions().GetUpdateType(), 0);

  // The BIOS is the whole capsule: the figures rise with the blocks written
  // and end at 100 with the completion.
  const std::vector<uint8_t> &progress = Progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LE(progress.back(), 100);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_GT(progress.size(), 2u);
}

TEST_F(BiosCapsule, RunsWithoutTheProgressProtocol) {
  SetIni(std::string(kTraceToLog) + "[FlashComplete]\nAction=2\n");
  Start();
  EXPECT_TRUE(RunCapsule());

  EXPECT_TRUE(Flash() == Expected());
  EXPECT_EQ(fe.Platform().Progress(), nullptr);
  const std::string log = Log();
  // Both totals look for it; neither finds it, and nothing is reported.
  const std::string locate = "LocateProtocol (gVekCapsuleUpdateProgressProtocolGuid) fail - ";
  const size_t first = log.find(locate);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(locate, first + 1), std::string::npos);
  EXPECT_EQ(log.find("===> UpdateCapsuleUpdatePercentage"), std::string::npos);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 1}}));
  EXPECT_THAT(log, HasSubstr("===> CheckPowerStatus"));
}

// That vendor's capsule runs check no power.
TEST_F(BiosCapsule, ChecksNoPowerOnTheVendorsPlatforms) {
  board.identity.vendorId = 0x7A3D;
  board.power.acPresent = false;
  SetIni(kTraceToLog);
  Start();
  EXPECT_TRUE(RunCapsule());
  EXPECT_THAT(Log(), Not(HasSubstr("CheckPowerStatus")));
  EXPECT_TRUE(Flash() == Expected());
}

// The capsule run checks neither the model nor the version, whatever the
// firmware's switches and the settings ask: an older image of another model
// is written, its model and version shown beside the board's.
TEST_F(BiosCapsule, ChecksNeitherTheModelNorTheVersion) {
  board.identity.SetSwitches({.checkModelName = true, .checkModelVersion = true});
  SetSlot(SlotId::Bios, update_body_test::WithBvdt(newImage, "TRV Simulated 15", "0.90.00"));
  SetIni("[Bios_Version_Check]\nFlag=4\n[FlashComplete]\nAction=2\n");
  Start();
  EXPECT_TRUE(RunCapsule());

  EXPECT_GT(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x45), 0u) << "no version check through the firmware";
  EXPECT_EQ(CountTaken(0x1B), 0u) << "no image check for a model check left out";
  EXPECT_THAT(Console(), HasSubstr("                           New     BIOS Model Name: TRV Simulated 15\r\n"
                                   "                           Current BIOS Version: 1.00.00\r\n"
                                   "                           New     BIOS Version: 0.90.00\r\n\r\n"));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 1}}));
}

TEST_F(BiosCapsule, AnEmptyIniSlotFailsTheRunBeforeAnyWrite) {
  SetIni("");
  Start();
  EXPECT_FALSE(RunCapsule());

  EXPECT_THAT(Console(), HasSubstr("Error:\r\nSettings buffer is empty!\r\nError:\r\nLoad ini config failed!\r\n"));
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x12), 0u) << "the run ends before the ROM map";
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

}  // namespace
}  // namespace capsule_run_test
