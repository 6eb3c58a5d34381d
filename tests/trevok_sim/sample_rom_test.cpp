// The demo's sample image: the board's size, the BVDT the driver's check
// reads, code in the code regions and the storage regions erased.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sample_rom.h"

namespace {

TEST(SampleRom, BvdtTableLayout) {
  simtool::SampleRomOptions date;
  date.year = 23, date.month = 5, date.day = 19, date.hour = 8, date.minute = 30, date.second = 59;
  const std::vector<uint8_t> table = simtool::BuildBvdt("1.02.03", "Model", date);
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(std::string(table.begin(), table.begin() + 5), "$BVDT");
  EXPECT_EQ(table[5], '$');
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 6, table.begin() + 9)), (std::vector<uint8_t>{0x23, 0x05, 0x19}));
  EXPECT_EQ(table[9], '$');
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 10, table.begin() + 13)), (std::vector<uint8_t>{0x08, 0x30, 0x59}));
  EXPECT_EQ(table[13], '$');
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&table[14])), "1.02.03");
  EXPECT_EQ(table[38], '$');
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&table[39])), "Model");
  EXPECT_THROW(simtool::BuildBvdt(std::string(25, '1'), "Model", date), std::invalid_argument);
}

TEST(SampleRom, ForTheDefaultBoard) {
  const sim::Board board;
  const std::vector<uint8_t> rom = simtool::BuildSampleRom(board, {});
  ASSERT_EQ(rom.size(), board.flash.size);
  const uint32_t at = simtool::SampleBvdtOffset(board);
  EXPECT_EQ(std::string(rom.begin() + at, rom.begin() + at + 5), "$BVDT");
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&rom[at + 14])), "1.01.00");
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&rom[at + 39])), "TRV Simulated 14");
  const auto bvdts = std::search(rom.begin() + at + 1, rom.end(), rom.begin() + at, rom.begin() + at + 5);
  EXPECT_EQ(bvdts, rom.end()) << "one table only";

  for (const sim::RomRegion &region : board.flash.wholeRomMap) {
    const auto first = rom.begin() + (region.start - board.flash.Base());
    const bool erased = std::all_of(first, first + region.size, [](uint8_t b) { return b == 0xFF; });
    SCOPED_TRACE(region.type);
    EXPECT_EQ(erased, region.type == 0x06 || region.type == 0x07 || region.type == 0x08);
    EXPECT_EQ(first[region.size - 1], 0xFF) << "free space at the region's end";
  }
}

TEST(SampleRom, GoesIntoAnOemDataRegionWhenTheMapHasOne) {
  sim::Board board;
  board.flash.size = 0x200000;
  board.flash.wholeRomMap = {{0x0A, board.flash.Base() + 0x10000, 0x1000}, {0x00, board.flash.Base() + 0x100000, 0x100000}};
  EXPECT_EQ(simtool::SampleBvdtOffset(board), 0x10000u);
  const std::vector<uint8_t> rom = simtool::BuildSampleRom(board, {.version = "9.9"});
  EXPECT_EQ(std::string(rom.begin() + 0x10000, rom.begin() + 0x10005), "$BVDT");
}

}  // namespace
