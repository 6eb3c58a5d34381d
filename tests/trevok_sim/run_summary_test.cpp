// The summary's reading of the recorded calls: block reads, writes and
// verifies, the call sequence, and the completion line.
#include <gtest/gtest.h>

#include "run_summary.h"
#include "sim/firmware/flash_store.h"

namespace {

// Builds a recorded call. For block calls ecx is the byte count and edi the flash address; for
// 1Fh, ecx is the subfunction printed in parentheses.
sim::ZentiCall Call(uint8_t function, uint32_t ecx = 0, uint32_t edi = 0, uint8_t status = 0,
                    sim::CallOutcome outcome = sim::CallOutcome::Handled) {
  sim::ZentiCall call{};
  call.function = function;
  call.in.ecx = ecx;
  call.in.edi = edi;
  // Out copies in so that only AL, the status, differs on return. A nonzero status marks a
  // declined or failed call.
  call.out = call.in;
  call.out.SetAl(status);
  call.outcome = outcome;
  return call;
}

constexpr uint32_t kBlock = 0x1000;
// Three consecutive 4 KiB-aligned addresses.
constexpr uint32_t kA = 0xFF000000, kB = 0xFF001000, kC = 0xFF002000;

TEST(RunSummary, BlockReadsAfterAWriteAreVerifies) {
  const std::vector<sim::ZentiCall> calls = {
      Call(0x14, kBlock, kA),                          // compare: equal, skipped
      Call(0x14, kBlock, kB), Call(0x15, kBlock, kB),  // compare, write
      Call(0x14, kBlock, kB),                          // verify: differs
      Call(0x15, kBlock, kB), Call(0x14, kBlock, kB),  // written again, verified
      Call(0x14, kBlock, kC), Call(0x15, kBlock, kC, 0x29),  // declined: no read-back
      Call(0x15, kBlock, kA, 0x05),                    // failed
      Call(0x14, kBlock, kA, 0, sim::CallOutcome::WrongSignature),  // not taken
  };
  // Reads count every taken 14h: kA, kB, kB, kB, kC, so 5. A 14h at the address just written by
  // 15h is a verify, which gives 2. Two successful 15h calls both hit kB, so one block is written.
  // Status 29h counts as declined and 05h as failed. The call with the wrong signature counts
  // nowhere.
  const simtool::FlashActivity activity = simtool::FlashActivityOf(calls);
  EXPECT_EQ(activity.reads, 5u);
  EXPECT_EQ(activity.readBytes, 5u * kBlock);
  EXPECT_EQ(activity.verifies, 2u);
  EXPECT_EQ(activity.verifyBytes, 2u * kBlock);
  EXPECT_EQ(activity.writes, 2u);
  EXPECT_EQ(activity.blocksWritten, 1u);
  EXPECT_EQ(activity.writeBytes, 2u * kBlock);
  EXPECT_EQ(activity.declinedWrites, 1u);
  EXPECT_EQ(activity.failedCalls, 1u);
}

// Each count on the flash lines goes with the bytes of the same calls: the
// verifies are no compares.
TEST(RunSummary, TheFlashLinesCountsAndBytesDescribeTheSameCalls) {
  sim::Board board;
  simtool::RunRecord record;
  record.board = &board;
  // Of the five 14h calls, the two after a write are verifies. The summary's "block reads" line
  // leaves them out and shows 3, unlike FlashActivity.reads.
  record.calls = {Call(0x14, kBlock, kA), Call(0x14, kBlock, kB), Call(0x15, kBlock, kB), Call(0x14, kBlock, kB),
                  Call(0x14, kBlock, kC), Call(0x15, kBlock, kC), Call(0x14, kBlock, kC)};
  const std::string summary = simtool::FormatSummary(record);
  EXPECT_NE(summary.find("flash       3 block reads (compare or read): " + std::to_string(3 * kBlock) + " bytes\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("            2 block writes to 2 blocks, " + std::to_string(2 * kBlock) + " bytes written\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("            2 blocks verified (read back after a write)\n"), std::string::npos) << summary;
}

TEST(RunSummary, SequenceShowsHookPointsCountsRepeatsAndFoldsBlockWork) {
  const std::vector<sim::ZentiCall> calls = {
      Call(0x83), Call(0x10), Call(0x1F, 0x01), Call(0x00), Call(0x00), Call(0x00),
      Call(0x1F, 0x03), Call(0x14, kBlock, kA), Call(0x15, kBlock, kA), Call(0x14, kBlock, kA),
      Call(0x1F, 0x0A), Call(0x10, 0, 0, 0, sim::CallOutcome::WrongPort), Call(0x1F, 0x00), Call(0x16)};
  // Three 00h calls in a row fold into "x3", and the block calls fold into one bracket. 1Fh shows
  // its ecx. The call refused for the wrong port is left out.
  EXPECT_EQ(simtool::CallSequence(calls),
            "83h 10h 1Fh(01h) 00h x3 1Fh(03h) [3 block reads and writes] 1Fh(0Ah) 1Fh(00h) 16h");
}

TEST(RunSummary, NamesTheCompletionAndTheCalls) {
  sim::Board board;
  // Action 2 and status 1 appear by name in the completion line.
  board.completions.push_back({0, 2, 1});
  simtool::RunRecord record;
  record.board = &board;
  record.runResult = true;
  record.calls = {Call(0x83), Call(0x16), Call(0x10, 0, 0, 0, sim::CallOutcome::WrongSignature)};
  // 2'500'000'000 ns prints as "2.500 s".
  record.virtualNs = 2'500'000'000;
  record.problems = {"simulated platform: no key"};
  const std::string summary = simtool::FormatSummary(record);
  EXPECT_NE(summary.find("run         ShellFlashMain returned TRUE"), std::string::npos) << summary;
  // The call with the wrong signature is reported as refused, not among the taken.
  EXPECT_NE(summary.find("ZENTI calls 2 taken"), std::string::npos) << summary;
  EXPECT_NE(summary.find("83h x1  reserved memory"), std::string::npos) << summary;
  EXPECT_NE(summary.find("1 refused: wrong caller signature"), std::string::npos) << summary;
  EXPECT_NE(summary.find("flash       nothing read or written"), std::string::npos) << summary;
  EXPECT_NE(summary.find("time        2.500 s"), std::string::npos) << summary;
  EXPECT_NE(summary.find("completion  action 02h \"Reboot\", status 01h \"Flash Entire\""), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("problem     simulated platform: no key"), std::string::npos) << summary;
}

TEST(RunSummary, BlockDifferencesFollowTheBoardsGeometry) {
  sim::FlashRom flash;
  flash.size = 0x30000;
  // One 64 KiB block, then thirty-two 4 KiB blocks: 0x10000 + 0x20000 = 0x30000.
  flash.blockGroups = {{0x10000, 1}, {0x1000, 32}};
  std::vector<uint8_t> a(flash.size, 0xFF), b = a;
  b[0x0] = 0;        // the big block
  b[0xFFFF] = 0;     // the same block
  b[0x10000] = 0;    // first small block
  b[0x2FFFF] = 0;    // last small block
  // Bytes 0x0 and 0xFFFF share the big block, so 4 bytes differ in 3 blocks.
  const simtool::BlockDifference difference = simtool::DifferenceOf(flash, a, b);
  EXPECT_EQ(difference.blocks, 3u);
  EXPECT_EQ(difference.bytes, 4u);
  // A shorter image reads erased past its end.
  EXPECT_EQ(simtool::DifferenceOf(flash, {}, a).blocks, 0u);
}

TEST(RunSummary, FlashChangesHardwareEstimateAndOemOdmReports) {
  sim::Board board;
  board.flash.size = 0x20000;
  board.flash.wholeRomMap = {};
  simtool::RunRecord record;
  record.board = &board;
  record.flashBefore.assign(board.flash.size, 0xFF);
  // Contents are shorter than the flash size; the rest reads erased.
  board.flash.contents.assign(0x2000, 0x11);  // two 4 KiB blocks written
  board.flash.counters.bytesWritten = 0x2000;
  board.flash.counters.blocksErased = 2;
  board.flash.counters.hardwareNs = 1'234'000'000;
  board.oemOdmReports = {{1, 0}, {2, 1}};
  record.imageName = "BIOS.bin";
  record.image = board.flash.contents;
  // Padded with 0xFF, the image matches the flash except at 0x10000, which lies past the written
  // part, so it differs in exactly 1 block.
  record.image.resize(board.flash.size, 0xFF);
  record.image[0x10000] = 0;
  const std::string summary = simtool::FormatSummary(record);
  EXPECT_NE(summary.find("2 erase blocks erased, 8192 bytes programmed"), std::string::npos) << summary;
  EXPECT_NE(summary.find("the flash changed in 2 blocks: 8192 bytes differ from before the run"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("the flash differs from BIOS.bin in 1 blocks"), std::string::npos) << summary;
  EXPECT_NE(summary.find("flash hardware estimate 1.234 s (the board's cost model)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("1Ah reports (1,0) (2,1) (action, status)"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("1Dh passed"), std::string::npos) << "none received: no line";
  // Parallel lists of sections, keys and values give "[section] key=value" pairs.
  board.settingsReceived = {{{"PassToBios", "Region"}, {"ClearTXE", "EC"}, {"1", "0"}, true}};
  // Only the last received word list is printed.
  board.parameterWords.received = {{"OLD"}, {"CUS01", "MFG"}};
  EXPECT_NE(simtool::FormatSummary(record).find("1Dh passed  [PassToBios] ClearTXE=1, [Region] EC=0\n"),
            std::string::npos);
  EXPECT_NE(simtool::FormatSummary(record).find("19h words   CUS01 MFG\n"), std::string::npos);
  // An image of the flash as it now stands matches it exactly.
  record.image = sim::FlashImage(board.flash);
  EXPECT_NE(simtool::FormatSummary(record).find("the flash now equals BIOS.bin"), std::string::npos);
}

TEST(RunSummary, NoCompletionSent) {
  sim::Board board;
  simtool::RunRecord record;
  record.board = &board;
  // Without a 16h call the summary says so instead of naming a completion.
  EXPECT_NE(simtool::FormatSummary(record).find("completion  none sent (no 16h)"), std::string::npos);
  EXPECT_EQ(simtool::CompleteActionName(3), "S3");
  EXPECT_EQ(simtool::CompleteStatusName(2), "Flash Partial");
  // A status with no name prints as "unknown".
  EXPECT_EQ(simtool::CompleteStatusName(9), "unknown");
}

}  // namespace
