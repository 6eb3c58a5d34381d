// How many blocks a run erases and writes, from the EC RAM flash-size code,
// the /f option and the image size.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim_machine.h"

namespace {

using sim_ec::EcOp;

// One flash block of 64 KiB. Write sizes and the compared range are counted in these.
constexpr uint32_t kBlock = 0x10000;

struct BlockCase {
  const char* name;
  uint32_t ec_blocks;     // size of the simulated flash
  uint8_t ram_code;       // EC RAM 2002h
  const char* option;     // "" for none
  uint32_t image_size;
  uint32_t rom_blocks;    // block count shown as "Rom Size"
  // The number of part ID bytes printed, which moves the Rom Size text: it starts at 31 + 5 ×
  // id_bytes + 5 in the ID line, 56 for four bytes.
  int id_bytes;           // part ID bytes read
  // In every row this is the larger of rom_blocks and written, so a three-block image on a
  // one-block count still erases three.
  uint32_t erased;        // blocks erased and blank-checked
  // The image size rounded up to whole blocks: 65537 bytes gives 2.
  uint32_t written;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockCount : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockCount, ErasesAndWritesTheBlocksItShould) {
  const BlockCase& c = GetParam();
  ec_test::TempDir dir;
  const std::vector<uint8_t> image = ec_test::MakeImage(c.image_size);
  const std::string path = dir.Write("ec.bin", image);
  sim_ec::EcMachine sim(c.ec_blocks);
  // In these rows 40h gives 3 blocks, 00h and C0h give 1, and 4Fh acts as 40h. The image size and
  // a /f option can still change the count.
  sim.ec().SetRam(0x2002, c.ram_code);
  // Old firmware everywhere: a block written without its erase fails the verify.
  std::vector<uint8_t>& flash = sim.ec().flash().bytes();
  for (size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<uint8_t>(i * 3);

  std::vector<std::string> args{"-f", path};
  // An empty option adds nothing, so the run gets only -f and the path.
  if (*c.option != '\0') args.push_back(c.option);
  const ec_test::RunResult run = ec_test::RunDravin64(sim, args);

  EXPECT_EQ(run.exit_code, 0);
  const std::string id_line = run.out.substr(run.out.find("Get Flash Part ID"));
  // Rom Size is printed in KiB, 64 per block.
  EXPECT_EQ(id_line.find("Rom Size(" + std::to_string(c.rom_blocks * 64) + ")K\n"), 31 + 5 * c.id_bytes + 5)
      << id_line.substr(0, 80);

  std::multiset<uint32_t> erased;
  // Each block erase shows as 64 sector erases of that block, so the expected multiset holds each
  // block index 64 times. Order is not compared.
  for (const sim_ec::EcEvent& e : sim.log().Only(EcOp::kErase)) erased.insert(e.a);
  std::multiset<uint32_t> expected_erased;
  for (uint32_t block = 0; block < c.erased; ++block)
    for (int sector = 0; sector < 64; ++sector) expected_erased.insert(block);
  EXPECT_EQ(erased, expected_erased);

  std::vector<std::string> writes;
  // Writes must come in block order, each a whole 65536-byte block even when the image ends
  // partway into it.
  for (const sim_ec::EcEvent& e : sim.log().Only(EcOp::kWrite)) writes.push_back(sim_ec::Describe(e));
  std::vector<std::string> expected_writes;
  for (uint32_t block = 0; block < c.written; ++block)
    expected_writes.push_back("write " + std::to_string(block) + " (65536 bytes)");
  EXPECT_EQ(writes, expected_writes);

  EXPECT_NE(run.out.find("\n Blank Check success\n"), std::string::npos);
  // "Verfied" is spelled as the program prints it.
  EXPECT_NE(run.out.find("\n Verfied success\n"), std::string::npos);
  // Only the written blocks are compared with the padded image, and std::min keeps the range
  // inside the flash.
  const std::vector<uint8_t> written(flash.begin(), flash.begin() + std::min<size_t>(flash.size(), c.written * kBlock));
  EXPECT_TRUE(written == ec_test::Padded(image));
}

// Among the options, /f8 gives 4 blocks, /f4 gives 3 and /f0 gives 1, while a four-block image
// still raises /f2 to 4.
const BlockCase kCases[] = {
    {"RamCodeOtherIsOneBlock", 4, 0x00, "", kBlock, 1, 3, 1, 1},
    {"RamCode40hIsThreeBlocks", 4, 0x40, "", kBlock, 3, 4, 3, 1},
    {"RamCodeLowNibbleIgnored", 4, 0x4F, "", 1, 3, 4, 3, 1},
    {"RamCodeC0hIsOneBlock", 4, 0xC0, "", 100, 1, 3, 1, 1},
    {"TwoBlockImageSetsTwo", 4, 0x80, "", 65537, 2, 4, 2, 2},
    {"ThreeBlockImageKeepsFour", 4, 0x80, "", 3 * kBlock, 4, 4, 4, 3},
    {"ThreeBlockImageOnOneBlockCountIsStillErased", 4, 0x00, "", 3 * kBlock, 1, 3, 3, 3},
    {"FourBlockImageSetsFour", 4, 0xC0, "", 4 * kBlock, 4, 3, 4, 4},
    {"OptionF8", 4, 0x00, "/f8", kBlock, 4, 4, 4, 1},
    {"OptionF0", 4, 0x80, "/f0", kBlock, 1, 3, 1, 1},
    {"OptionF2ThenFourBlockImage", 4, 0x80, "/f2", 4 * kBlock, 4, 3, 4, 4},
    {"OptionF4OneByte", 4, 0x00, "/f4", 1, 3, 4, 3, 1},
    {"OneBlockEc", 1, 0x00, "", kBlock, 1, 3, 1, 1},
    {"TwoBlockEc", 2, 0x00, "", 2 * kBlock, 2, 3, 2, 2},
    {"ThreeBlockEc", 3, 0x40, "", 3 * kBlock - 7, 3, 4, 3, 3},
};

// Each case is named by its name field, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Dravin64, BlockCount, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

}  // namespace
