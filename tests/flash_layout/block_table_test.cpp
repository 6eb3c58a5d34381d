// The block table: rows built from block groups, protect flags by range,
// lookups by address and the block map in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/log.h"
#include "firmware/block_table.h"
#include "support/front_end.h"

namespace {

using trevok_test::FrontEnd;

// 64 KiB at FFFF0000h: eight 4 KiB blocks, then two 16 KiB blocks.
class BlockTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
    // Sizes are in 100h-byte units: 10h is 4 KiB and 40h is 16 KiB, giving 8 + 2 = 10 rows.
    const FlashPartBlockEntry groups[] = {{0x10, 8}, {0x40, 2}};
    BuildBlockTable(0xFFFF0000u, 2, groups);
  }
  static std::string Flags() {
    std::string s;
    // One character per row, R for a protected row and . for a free one, so a whole table compares
    // as a single string.
    for (UINT32 i = 0; i < GetBlockTableRowCount(); ++i) s += BlockTable[i].Protected ? 'R' : '.';
    return s;
  }
  FrontEnd fe;
};

TEST_F(BlockTableTest, RowsAreContiguousFromTheBase) {
  ASSERT_EQ(GetBlockTableRowCount(), 10u);
  EXPECT_EQ(UINT32{BlockTable[0].Address}, 0xFFFF0000u);
  EXPECT_EQ(UINT32{BlockTable[7].Address}, 0xFFFF7000u);
  // The eight 4 KiB rows end at FFFF7FFFh, so row 8 starts at FFFF8000h, and row 9 starts at
  // FFFF8000h + 4000h = FFFFC000h.
  EXPECT_EQ(UINT32{BlockTable[8].Address}, 0xFFFF8000u);
  EXPECT_EQ(UINT32{BlockTable[8].Size}, 0x4000u);
  EXPECT_EQ(UINT32{BlockTable[9].Address}, 0xFFFFC000u);
  EXPECT_EQ(Flags(), "..........");
}

TEST_F(BlockTableTest, ProtectFlagsByRange) {
  struct Row {
    const char *what;
    UINT32 start, size;
    UINT8 value;
    const char *before, *after;
  };
  // "ends at the base" reaches FFFE0000h + 10001h = FFFF0001h, one byte into row 0, which is
  // enough to protect that row; "runs past 4 GiB" protects only the last row.
  const Row rows[] = {
      {"exact blocks", 0xFFFF1000, 0x2000, 1, "..........", ".RR......."},
      // Protecting keeps the block a region starts in; unprotecting frees
      // only blocks that begin inside the region.
      {"starts inside a block", 0xFFFF1800, 0x1000, 1, "..........", ".RR......."},
      {"unprotect from inside a block", 0xFFFF1800, 0x1000, 0, "RRRRRRRRRR", "RR.RRRRRRR"},
      {"ends inside a large block", 0xFFFF7000, 0x2000, 1, "..........", ".......RR."},
      {"size 0 changes nothing", 0xFFFF0000, 0, 1, "..........", ".........."},
      {"runs past 4 GiB", 0xFFFFC000, 0x8000, 1, "..........", ".........R"},
      {"below the ROM", 0x1000, 0x1000, 1, "..........", ".........."},
      {"ends at the base", 0xFFFE0000, 0x10001, 1, "..........", "R........."},
  };
  for (const Row &r : rows) {
    // Each row begins from an all-protected or all-free table, chosen by the first character of
    // before.
    SetAllBlockProtect(r.before[0] == 'R');
    SetBlockProtectByRegion(r.start, r.size, r.value);
    EXPECT_EQ(Flags(), r.after) << r.what;
  }
}

TEST_F(BlockTableTest, LookupByAnyByteOfTheBlock) {
  // A range whose start and end are the same address marks the whole 16 KiB block that holds it.
  SetBlockProtectByRange(0xFFFF8000, 0xFFFF8000, 1);
  EXPECT_EQ(IsBlockProtectedAt(0xFFFF8000), 1);
  // FFFFBFFFh is the last byte of row 8, so any byte of a block finds its flag.
  EXPECT_EQ(IsBlockProtectedAt(0xFFFFBFFF), 1);
  EXPECT_EQ(IsBlockProtectedAt(0xFFFFC000), 0);
  EXPECT_EQ(IsBlockProtectedAt(0xFFFF7FFF), 0);
  EXPECT_EQ(IsBlockProtectedAt(0xFFFEFFFF), 0);
}

TEST_F(BlockTableTest, BlockMapInTheLog) {
  SetLogSetting(0, 4, 1);
  SetBlockProtectByRange(0xFFFF1000, 0xFFFF1000, 1);
  SetBlockProtectByRange(0xFFFFC000, 0xFFFFC000, 1);
  fe.Console().ClearTranscript();
  LogBlockProtectTable(BlockTable, GetBlockTableRowCount());
  // The expected line holds the eight 4 KiB rows, a '-', then the two 16 KiB rows, with R at rows
  // 1 and 9.
  EXPECT_EQ(fe.ConsoleText(), "[     0] FFFF0000:  ( 4K)    .R......-.R\r\n\r\n");
}

}  // namespace
