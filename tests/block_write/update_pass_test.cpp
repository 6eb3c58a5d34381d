// Whole passes of UpdateProcEntire: protected blocks, the BVDT blocks
// written last, hook points, the bar's percentages, a failure part-way.
#include <gmock/gmock.h>
#include <regex>

#include "engine_fixture.h"
#include "firmware/update/update_pass.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint8_t kOemData = 0x0A;

// The flash: DXE in blocks 0-5, an OEM-data region holding "$BVDT" from the
// middle of block 6 to the middle of block 8, PEI in blocks 9-15. Blocks 2,
// 3 and 7 are kept by the block table.
class UpdatePassTest : public EngineTest {
 protected:
  UpdatePassTest() {
    board.flash.wholeRomMap = {{0x03, Block(0), 6 * kBlockSize},
                               {kOemData, Block(6) + 0x800, 2 * kBlockSize},
                               {0x00, Block(9), 7 * kBlockSize}};
    old = WithBvdt(Image(0x10));
    image = WithBvdt(Image(0x80));
    board.flash.contents = old;
  }
  static Bytes WithBvdt(Bytes rom) {
    const std::string tag = "$BVDT";
    std::copy(tag.begin(), tag.end(), rom.begin() + 7 * kBlockSize + 0x100);
    return rom;
  }
  void Protect() {
    SetBlockProtectByRange(Block(2), Block(3), 1);
    SetBlockProtectByRange(Block(7), Block(7), 1);
  }
  // The percentages the bar printed, in order.
  std::vector<int> Percentages() {
    std::vector<int> out;
    const std::string text = Console();
    const std::regex percent(R"(([ 0-9]{3})%)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), percent); it != std::sregex_iterator(); ++it)
      out.push_back(std::stoi((*it)[1].str()));
    return out;
  }

  Bytes old;
  Bytes image;
};

std::vector<uint32_t> Blocks(std::initializer_list<uint32_t> indexes) {
  std::vector<uint32_t> out;
  for (uint32_t i : indexes) out.push_back(Block(i));
  return out;
}

TEST_F(UpdatePassTest, WritesEveryFreeBlockAndTheBvdtBlocksLast) {
  Start();
  Protect();
  ASSERT_TRUE(UpdateProcEntire(image.data()));

  // Each written block once, in table order, the blocks touching the BVDT
  // area after all others; kept blocks not at all, not even in that area.
  EXPECT_EQ(Addresses(kWrite), Blocks({0, 1, 4, 5, 9, 10, 11, 12, 13, 14, 15, 6, 8}));
  Bytes expected = image;
  for (uint32_t kept : {2u, 3u, 7u})
    std::copy_n(old.begin() + kept * kBlockSize, kBlockSize, expected.begin() + kept * kBlockSize);
  EXPECT_EQ(Flash(), expected);

  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x03, 0x0A}));
  // floor(100 i / 15) for each block, then 100 once more at the end.
  EXPECT_EQ(Percentages(), (std::vector<int>{0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100, 100}));
  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr("\r\n                           Start BIOS Update\r\n"));
  EXPECT_THAT(console, HasSubstr("\r                           Update BIOS completed.\r\n"));

  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr(" BVDT found in block Address = 0xFFFF6800 Size = 0x2000\r\n"));
  EXPECT_THAT(log, HasSubstr("Write BVDT block 0xFFFF6000 size 0x1000\r\n"));
  EXPECT_THAT(log, HasSubstr("Write BVDT block 0xFFFF8000 size 0x1000\r\n"));
  EXPECT_EQ(Count(log, "Write BVDT block"), 2u);
}

// An OEM-data region smaller than a block, inside block 7: neither end of
// the block lies in it, yet the block holds the table and goes last.
TEST_F(UpdatePassTest, ABlockHoldingTheWholeBvdtRegionIsWrittenLast) {
  board.flash.wholeRomMap = {{0x03, Block(0), 7 * kBlockSize},
                             {kOemData, Block(7) + 0x80, 0x400},
                             {0x00, Block(8), 8 * kBlockSize}};
  Start();
  ASSERT_TRUE(UpdateProcEntire(image.data()));
  EXPECT_EQ(Addresses(kWrite), Blocks({0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 7}));
  EXPECT_EQ(Flash(), image);
  EXPECT_EQ(Log().find("Write BVDT block 0xFFFF7000 size 0x1000\r\n") != std::string::npos, true);
}

TEST_F(UpdatePassTest, TheSameImageWritesNothing) {
  board.flash.contents = image;
  Start();
  ASSERT_TRUE(UpdateProcEntire(image.data()));
  EXPECT_EQ(Calls(kWrite), 0u);
  EXPECT_EQ(Flash(), image);
  // One read per block, and the BVDT region read once more to find it.
  EXPECT_EQ(Calls(kRead), kBlocks + 2);
}

// The whole ROM map is read once per driver life: one load per map.
TEST_F(UpdatePassTest, WithoutAnOemDataRegionNothingIsHeldBack) {
  board.flash.wholeRomMap = {{0x03, Block(0), kRomSize}};
  Start();
  ASSERT_TRUE(UpdateProcEntire(image.data()));
  EXPECT_EQ(Addresses(kWrite), Blocks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(Flash(), image);
}

TEST_F(UpdatePassTest, WithoutTheTagInTheFlashNothingIsHeldBack) {
  board.flash.contents = Image(0x10);
  Start();
  ASSERT_TRUE(UpdateProcEntire(image.data()));
  EXPECT_EQ(Addresses(kWrite), Blocks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(Flash(), image);
  EXPECT_THAT(Log(), Not(HasSubstr("Write BVDT block")));
}

TEST_F(UpdatePassTest, FailureAtABlockEndsThePass) {
  constexpr uint32_t k = 5;
  board.flash.faults.writeStatuses[Block(k)] = std::deque<uint8_t>(6, 0x05);
  Start();
  EXPECT_FALSE(UpdateProcEntire(image.data()));

  Bytes expected = old;
  std::copy_n(image.begin(), k * kBlockSize, expected.begin());
  EXPECT_EQ(Flash(), expected);
  EXPECT_EQ(Addresses(kWrite), Blocks({0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x03, 0x0A}));
  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr("\r\n\r\n                           Update BIOS failed!\r\n"));
  EXPECT_THAT(console, Not(HasSubstr("Update BIOS completed.")));
  EXPECT_THAT(Log(), HasSubstr("<=== UpdateProcEntire (Write ROM failed)"));
}

TEST_F(UpdatePassTest, FailureOfABvdtBlockComesAfterAllOthers) {
  board.flash.faults.lostWrites = {{{Block(8), kBlockSize}, UINT32_MAX}};
  Start();
  EXPECT_FALSE(UpdateProcEntire(image.data()));
  const Bytes flash = Flash();
  for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 15u}) EXPECT_EQ(BlockOf(flash, i), BlockOf(image, i)) << i;
  EXPECT_EQ(BlockOf(flash, 8), BlockOf(old, 8));
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x03, 0x0A}));
}

}  // namespace
