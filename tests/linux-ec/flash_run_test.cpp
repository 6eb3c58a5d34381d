// Whole runs of dravin64 against the simulated EC: the exact console of a
// good run, runs with flash faults, and the start-up refusals.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "sim_machine.h"

namespace {

using sim_ec::EcEvent;
using sim_ec::EcOp;

constexpr uint32_t kFlashBlock = 0x10000;

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

const std::string kStars = std::string(64, '*');
const std::string kBlanks = std::string(64, ' ');
const std::string kBlankMarks = Repeat("+\b*", 64);  // the backspace turns '+' into '*'

// The log without the ACPI space traffic and the erase commands, as text.
std::vector<std::string> Milestones(const sim_ec::EventLog& log) {
  std::vector<std::string> seen;
  for (const EcEvent& e : log.events())
    if (e.op != EcOp::kEcRead && e.op != EcOp::kEcWrite && e.op != EcOp::kErase)
      seen.push_back(sim_ec::Describe(e));
  return seen;
}

std::vector<std::pair<uint32_t, uint32_t>> Erases(const sim_ec::EventLog& log) {
  std::vector<std::pair<uint32_t, uint32_t>> sectors;
  for (const EcEvent& e : log.Only(EcOp::kErase)) sectors.emplace_back(e.a, e.b);
  return sectors;
}

std::vector<std::pair<uint32_t, uint32_t>> AllSectors(uint32_t blocks) {
  std::vector<std::pair<uint32_t, uint32_t>> sectors;
  for (uint32_t block = 0; block < blocks; ++block)
    for (uint32_t page = 0; page < 256; page += 4) sectors.emplace_back(block, page);
  return sectors;
}

// Old firmware in the whole flash, so that an erase that did not happen shows.
void FillWithOldFirmware(sim_ec::EcMachine& sim) {
  std::vector<uint8_t>& flash = sim.ec().flash().bytes();
  for (size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<uint8_t>(i ^ 0x5A);
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return {bytes.begin() + static_cast<ptrdiff_t>(from), bytes.begin() + static_cast<ptrdiff_t>(from + count)};
}

TEST(FlashRun, GoldenRunOfA65537ByteImageOnAFourBlockEc) {
  ec_test::TempDir dir;
  const std::vector<uint8_t> image = ec_test::MakeImage(65537);
  const std::string path = dir.Write("ec.bin", image);
  sim_ec::EcMachine sim(4);
  FillWithOldFirmware(sim);
  const std::vector<uint8_t> old_flash = sim.ec().flash().bytes();

  const ec_test::RunResult run = ec_test::RunDravin64(sim, {"-f", path});

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const std::string expected =
      "\n\rfile size = 65537 bytes\n\r"
      "AC State(0x01)- 12: AC State(0x01)- 1"
      "M/B  EC Project: PRJ-K52\n"
      "M/B  EC Version: 1.3.05\n"
      "Get Flash Part ID=========>    0x85 0x12 0x01 0x04      Rom Size(128)K\n"
      "Erase  ====================>"
      "\nBlock0: " + kStars + "   Done"
      "\nBlock1: " + kStars + "   Done"
      "\n erase success\n"
      "Blank Check ==============>"
      "\nBlock0: " + kBlankMarks + "   Fine"
      "\nBlock1: " + kBlankMarks + "   Fine"
      "\n Blank Check success\n"
      "Write data ===============>"
      "\nBlock0: " + kStars + "   Fine"
      "\nBlock1: " + kBlanks + "   Fine"  // one image byte, in the block's first row
      "\n write success\n"
      "Verify Check =============>"
      "\nBlock0: " + kStars + "   Fine"
      "\nBlock1: " + kStars + "   Fine"
      "\nBlock2: " + kBlanks + "   Fine"  // not written: read, compared with nothing
      "\nBlock3: " + kBlanks + "   Fine"
      "\n Verfied success\n"
      "\n\rReady to shutdown the platform..\n\r";
  EXPECT_EQ(run.out, expected);

  const std::vector<uint8_t>& flash = sim.ec().flash().bytes();
  EXPECT_EQ(Slice(flash, 0, 2 * kFlashBlock), ec_test::Padded(image));
  EXPECT_EQ(Slice(flash, 2 * kFlashBlock, 2 * kFlashBlock), Slice(old_flash, 2 * kFlashBlock, 2 * kFlashBlock));

  EXPECT_EQ(Milestones(sim.log()),
            (std::vector<std::string>{
                "ioperm 60h+8", "end-flash-run", "quit-flash", "sleep 1", "ram-read 2002h=80h",
                "project-name", "version", "enter-flash", "part-id", "read 0", "read 1",
                "write 0 (65536 bytes)", "write 1 (65536 bytes)", "read 0", "read 1", "read 2", "read 3",
                "end-flash-run", "quit-flash", "sleep 3", "shell sudo shutdown -h now"}));
  EXPECT_EQ(Erases(sim.log()), AllSectors(2));
  // 1 s after the flash-state reset, 1 us per sector, 100 us after the erase,
  // 3 s before the shutdown.
  EXPECT_EQ(sim.clock_us(), 4'000'000u + 2 * 64 + 100);
  EXPECT_EQ(sim.log().Count(EcOp::kShell), 1u);
  EXPECT_EQ(sim.log().events().back().op, EcOp::kShell);
  for (const EcEvent& e : sim.log().events())
    if (e.port != 0) EXPECT_EQ(e.port, 0x66) << e;
}

// A sector that will not erase keeps two 00h bytes of the old firmware: the
// blank check and the verify report it, and the run still restarts the EC,
// quits flash mode and shuts down.
TEST(FlashRun, SectorThatWillNotEraseIsReportedAndTheRunGoesOn) {
  ec_test::TempDir dir;
  const std::vector<uint8_t> image = ec_test::MakeImage(2 * kFlashBlock);
  const std::string path = dir.Write("ec.bin", image);
  sim_ec::EcMachine sim(4);
  const uint32_t first_bad = kFlashBlock + 9 * 256 + 5;    // block 1, row 9, column 5
  const uint32_t second_bad = kFlashBlock + 10 * 256 + 16;  // block 1, row 10, column 10h
  sim.ec().flash().bytes()[first_bad] = 0x00;
  sim.ec().flash().bytes()[second_bad] = 0x00;
  sim.ec().flash().FailEraseAt(kFlashBlock + 8 * 256);  // the sector of rows 8 to 11
  ASSERT_NE(image[first_bad], 0);
  ASSERT_NE(image[second_bad], 0);

  const ec_test::RunResult run = ec_test::RunDravin64(sim, {"-f", path});

  EXPECT_EQ(run.exit_code, 0);
  // The mark before row 11 covers rows 7 to 10.
  const std::string bad_group_blank = "+\b*+\b*+-" + Repeat("+\b*", 61);
  EXPECT_NE(run.out.find("Blank Check ==============>"
                         "\nBlock0: " + kBlankMarks + "   Fine"
                         "\nBlock1: " + bad_group_blank + "   Bad"
                         "\n Blank Check fail\n"),
            std::string::npos)
      << run.out;
  char errors[160];
  std::snprintf(errors, sizeof errors,
                "\n\r\n\rerr k=1 j=9 i=5 bD=0 bS=%x\n\r\n\r\n\rerr k=1 j=a i=10 bD=0 bS=%x\n\r",
                image[first_bad], image[second_bad]);
  EXPECT_NE(run.out.find("Verify Check =============>"
                         "\nBlock0: " + kStars + "   Fine"
                         "\nBlock1: **" + errors + "-" + std::string(61, '*') + "   Bad"
                         "\nBlock2: " + kBlanks + "   Fine"
                         "\nBlock3: " + kBlanks + "   Fine"
                         "\n Verfied fail\n"
                         "\n\rReady to shutdown the platform..\n\r"),
            std::string::npos)
      << run.out;

  const std::vector<std::string> milestones = Milestones(sim.log());
  ASSERT_GE(milestones.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(milestones.end() - 4, milestones.end()),
            (std::vector<std::string>{"end-flash-run", "quit-flash", "sleep 3", "shell sudo shutdown -h now"}));
}

// Bytes that read back wrong: both the blank check and the verify name the
// group, and the verify gives block, row and column of the byte.
TEST(FlashRun, ByteThatReadsBackWrongFailsBlankCheckAndVerify) {
  ec_test::TempDir dir;
  const std::vector<uint8_t> image = ec_test::MakeImage(kFlashBlock);
  const std::string path = dir.Write("ec.bin", image);
  sim_ec::EcMachine sim(4);
  sim.ec().flash().CorruptReadAt(0x105, 0x01);  // block 0, row 1, column 5

  const ec_test::RunResult run = ec_test::RunDravin64(sim, {"-f", path});

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("\nBlock0: +-" + Repeat("+\b*", 63) + "   Bad"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n Blank Check fail\n"), std::string::npos);
  char error[80];
  std::snprintf(error, sizeof error, "\n\r\n\rerr k=0 j=1 i=5 bD=%x bS=%x\n\r", image[0x105] ^ 1, image[0x105]);
  EXPECT_NE(run.out.find(std::string("\nBlock0: ") + error + "-" + std::string(63, '*') + "   Bad"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n Verfied fail\n"), std::string::npos);
  EXPECT_EQ(sim.log().events().back().op, EcOp::kShell);
}

// A block's last row is read after its last mark: a fault there shows in the
// next block's first mark, while the block itself is the one marked Bad.
TEST(FlashRun, FaultInALastRowShowsInTheNextBlocksFirstMark) {
  ec_test::TempDir dir;
  const std::vector<uint8_t> image = ec_test::MakeImage(2 * kFlashBlock);
  const std::string path = dir.Write("ec.bin", image);
  sim_ec::EcMachine sim(4);
  const uint32_t bad = 255 * 256 + 7;  // block 0, row 255, column 7
  sim.ec().flash().CorruptReadAt(bad, 0x10);

  const ec_test::RunResult run = ec_test::RunDravin64(sim, {"-f", path});

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Blank Check ==============>"
                         "\nBlock0: " + kBlankMarks + "   Bad"
                         "\nBlock1: +-" + Repeat("+\b*", 63) + "   Fine"
                         "\n Blank Check fail\n"),
            std::string::npos)
      << run.out;
  char error[80];
  std::snprintf(error, sizeof error, "\n\r\n\rerr k=0 j=ff i=7 bD=%x bS=%x\n\r", image[bad] ^ 0x10, image[bad]);
  EXPECT_NE(run.out.find("Verify Check =============>"
                         "\nBlock0: " + kStars + error + "   Bad"
                         "\nBlock1: -" + std::string(63, '*') + "   Fine"
                         "\nBlock2: " + kBlanks + "   Fine"),
            std::string::npos)
      << run.out;
}

// An empty image, or one larger than the 4 blocks the EC can hold, is refused
// before any port is touched.
TEST(FlashRun, ImageOfNoBytesOrMoreThan256KiBIsRefusedBeforePortAccess) {
  for (const size_t size : {size_t{0}, size_t{4 * kFlashBlock + 1}, size_t{8 * kFlashBlock}}) {
    SCOPED_TRACE(size);
    ec_test::TempDir dir;
    const std::string path = dir.Write("ec.bin", ec_test::MakeImage(size));
    sim_ec::EcMachine sim(4);
    const ec_test::RunResult run = ec_test::RunDravin64(sim, {"-f", path});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "\n\rfile size = " + std::to_string(size) +
                           " bytes\n\rError: the image must hold 1 to 262144 bytes (at most 4 blocks of 64 KB)\n");
    EXPECT_TRUE(sim.log().events().empty());
  }
}

TEST(FlashRun, RefusedPortAccessEndsWithTheSystemError) {
  ec_test::TempDir dir;
  const std::string path = dir.Write("ec.bin", ec_test::MakeImage(100));
  sim_ec::EcMachine sim(4);
  sim.RefusePortAccess(EPERM);
  const ec_test::RunResult run = ec_test::RunDravin64(sim, {"-f", path});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "\n\rfile size = 100 bytes\n\r");
  EXPECT_EQ(run.err, "ioperm: Operation not permitted\n");
  EXPECT_EQ(Milestones(sim.log()), std::vector<std::string>{"ioperm 60h+8 refused"});
}

// Two runs in one process: getopt starts afresh and nothing of the first run
// (port pair, block count) leaks into the second.
TEST(FlashRun, SecondRunInOneProcessStartsAfresh) {
  ec_test::TempDir dir;
  const std::string path = dir.Write("ec.bin", ec_test::MakeImage(100));
  sim_ec::EcMachine first(4);
  first.ec().SetFlashPair(0x6A, 0x6E);
  EXPECT_EQ(ec_test::RunDravin64(first, {"-f", path, "/o3", "/f8"}).exit_code, 0);

  sim_ec::EcMachine second(1);
  const ec_test::RunResult run = ec_test::RunDravin64(second, {"-f", path});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Rom Size(64)K"), std::string::npos);
  EXPECT_NE(run.out.find("Verfied success"), std::string::npos);
  EXPECT_EQ(second.log().Only(EcOp::kEnterFlash).at(0).port, 0x66);
}

}  // namespace
