// A whole-ROM image on a legacy platform: written around the kept blocks,
// with the OEM/ODM calls before and after, and the ways the write ends.
#include "update_fixture.h"

namespace update_body_test {
namespace {

// The board keeps its private region: 32 KiB from FFF10000h.
constexpr uint32_t kPrivateStart = kRomBase + 0x10000;
constexpr uint32_t kPrivateSize = 0x8000;

class WholeRomUpdate : public UpdateBodyTest {
 protected:
  WholeRomUpdate() {
    board.flash.privateRegions = {{kPrivateStart, kPrivateSize}};
    WriteImage("BIOS.BIN", newImage);
  }
  // The new image with the board's private region as it was.
  Bytes Expected() {
    Bytes expected = newImage;
    const size_t at = kPrivateStart - kRomBase;
    std::copy_n(oldFlash.begin() + static_cast<long>(at), kPrivateSize, expected.begin() + static_cast<long>(at));
    return expected;
  }
};

TEST_F(WholeRomUpdate, WritesTheImageAroundTheKeptBlocks) {
  WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  EXPECT_TRUE(Flash() == Expected());
  EXPECT_EQ(TakenAroundRomAccess(), Then(RunOpening(), {
                                                           Call(0x48),  // the secure-flash probe: legacy
                                                           Call(0x4C),  // the OEM secure-flash probe: legacy
                                                           Call(0x4D),  // the firmware's image check: allowed
                                                           Call(0x1A),  // the update begins
                                                           Call(0x41),  // PFAT support? no: the 15h route
                                                           Call(0x1B),  // the model check is off on this board:
                                                                        // the firmware checks the image
                                                           Hook(0x03),  // Before Write ROM
                                                           Hook(0x0A),  // After Write ROM
                                                           Call(0x1A),  // it succeeded
                                                           Hook(0x00),  // AP Terminate
                                                           Call(0x16),
                                                       }));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  // Flash Entire, with the action of the settings.
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0], (sim::CompletionRequest{0, 2, 1}));
  EXPECT_EQ(live().flash.counters.Smis(0x15), (kRomSize - kPrivateSize) / kBlock);
  EXPECT_TRUE(Contains("Update BIOS completed."));
  EXPECT_TRUE(Contains("Update Progress: Completed"));
}

TEST_F(WholeRomUpdate, AFailedBlockEndsTheRunAndReturnsToTheOs) {
  WriteFile("platform.ini", "[FlashComplete]\nAction=2\n");
  constexpr uint32_t kBadBlock = kRomBase + 0x40000;
  board.flash.faults.writeStatuses[kBadBlock] = std::deque<uint8_t>(64, 0x03);
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  const Bytes flash = Flash();
  const size_t bad = kBadBlock - kRomBase;
  EXPECT_TRUE(Slice(flash, 0, bad) == Slice(Expected(), 0, bad)) << "the blocks before it stay written";
  EXPECT_TRUE(Slice(flash, bad, kRomSize - bad) == Slice(oldFlash, bad, kRomSize - bad));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
  EXPECT_TRUE(Contains("Update BIOS failed!"));
  EXPECT_FALSE(Contains("Update Progress: Completed"));
  // "Return To OS", "AP Terminated", whatever the settings ask for.
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

TEST_F(WholeRomUpdate, AHookPointErrorNumberFailsAWrittenUpdate) {
  WriteFile("platform.ini", "[UI]\nHookPointErrorMessage05=\"Battery removed during the update\"\n");
  board.hookPoints.results = {{0x0A, 5}};
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_TRUE(Flash() == Expected()) << "the blocks were written before the answer";
  EXPECT_TRUE(Contains("Update BIOS completed.\r\n\r\nBattery removed during the update\r\n")) << Console();
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

TEST_F(WholeRomUpdate, AnErrorNumberWithoutAMessageFailsAsWell) {
  board.hookPoints.results = {{0x0A, 0xFF}};
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
}

TEST_F(WholeRomUpdate, AnAnswerAboveAByteIsNoErrorNumber) {
  board.hookPoints.results = {{0x0A, 0x100}};
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
}

TEST_F(WholeRomUpdate, ConfirmationAnsweredNoWritesNothing) {
  Start();
  fe.Keys().PushText(u"n");
  EXPECT_FALSE(Run({u"BIOS.BIN", u"-u"}));

  EXPECT_TRUE(Contains("Exit by user."));
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x1A), 0u) << "the firmware is not told of an update that never began";
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

TEST_F(WholeRomUpdate, ConfirmationAnsweredYesWrites) {
  Start();
  fe.Keys().PushText(u"Y");
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-u"}));
  EXPECT_TRUE(Flash() == Expected());
}

TEST_F(WholeRomUpdate, AFirmwareWithoutTheCustomCallStillUpdates) {
  Start();
  handler().SetStanding(0x1A, sim::ScriptStep::Status(0xEF));
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-rt:2"}));
  EXPECT_TRUE(Flash() == Expected());
  EXPECT_EQ(CountTaken(0x1A), 2u * 3u) << "each report makes all its tries";
}

TEST_F(WholeRomUpdate, ARefusedAnnouncementEndsTheBodyBeforeAnyWrite) {
  Start();
  handler().SetStanding(0x1A, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x1A), 6u);  // the default five retries
}

TEST_F(WholeRomUpdate, AMissingImageFileIsReported) {
  Start();
  EXPECT_FALSE(Run({u"NOFILE.BIN"}));
  EXPECT_TRUE(Contains("\r\n    Error:\r\n    the FD file not found. (NOFILE.BIN)\r\n\r\n"));
  EXPECT_EQ(CountTaken(0x1A), 0u);
}

}  // namespace
}  // namespace update_body_test
