// The block table: rows built from block groups, protect flags by range,
// lookups by address and the block map in the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/flash_part.h"
#include "support/front_end.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using trevok_test::FrontEnd;

// 64 KiB at FFFF0000h: eight 4 KiB blocks, then two 16 KiB blocks.
class BlockTableTest : public testing::Test {
 protected:
  // The driver is loaded first. Each group gives a block size in 100h-byte units and a count, so
  // 10h is 4 KiB and 40h is 16 KiB: 8 * 4 KiB + 2 * 16 KiB = 64 KiB, ending at 4 GiB.
  void SetUp() override {
    ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
    const FlashPartBlockEntry groups[] = {{0x10, 8}, {0x40, 2}};
    BuildBlockTable(0xFFFF0000u, 2, groups);
  }
  // One character per row in use: 'R' for protected, '.' for not.
  static std::string Flags() {
    std::string s;
    for (UINT32 i = 0; i < GetBlockTableRowCount(); ++i) s += BlockTable[i].Protected ? 'R' : '.';
    return s;
  }
  FrontEnd fe;
};

TEST_F(BlockTableTest, RowsAreContiguousFromTheBase) {
  ASSERT_EQ(GetBlockTableRowCount(), 10u);
  EXPECT_EQ(UINT32{BlockTable[0].Address}, 0xFFFF0000u);
  EXPECT_EQ(UINT32{BlockTable[7].Address}, 0xFFFF7000u);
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
  // Every row's starting flags are uniform, so the first character decides them all.
  for (const Row &r : rows) {
    SetAllBlockProtect(r.before[0] == 'R');
    // In "starts inside a block", FFFF1800h-FFFF27FFh touches blocks 1 and 2, so both are kept;
    // unprotecting frees only block 2, which begins at FFFF2000h. "ends at the base" reaches
    // FFFF0000h inclusive, so block 0 is kept.
    SetBlockProtectByRegion(r.start, r.size, r.value);
    EXPECT_EQ(Flags(), r.after) << r.what;
  }
}

TEST_F(BlockTableTest, LookupByAnyByteOfTheBlock) {
  // Equal start and end mark the one block holding that address, the 16 KiB block 8, so every byte
  // from FFFF8000h to FFFFBFFFh reads as protected.
  SetBlockProtectByRange(0xFFFF8000, 0xFFFF8000, 1);
  EXPECT_EQ(IsBlockProtectedAt(0xFFFF8000), 1);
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
  // Blocks 1 and 9 are set: one character per block, with a '-' after each eight.
  EXPECT_EQ(fe.ConsoleText(), "[     0] FFFF0000:  ( 4K)    .R......-.R\r\n\r\n");
}

TEST_F(BlockTableTest, CopyHoldsEveryRow) {
  SetBlockProtectByRange(0xFFFF9000, 0xFFFF9000, 1);
  BlockTable[MAX_FLASH_BLOCK_COUNT - 1].Size = 0x1234;  // beyond the rows in use, copied too
  // The whole array is copied, not just the rows in use; writing the copy leaves the table alone,
  // and the copy is freed through its address.
  BlockEntry *copy = CopyBlockTable();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, BlockTable, sizeof(BlockTable)), 0);
  copy[0].Protected = 1;
  EXPECT_EQ(IsBlockProtectedAt(0xFFFF0000), 0) << "the routes write through the copy";
  FreeMemory(&copy);
}

// 300 blocks: one message per 256 blocks, the last line holding the rest.
TEST_F(BlockTableTest, BlockMapOfManyBlocks) {
  // 300 blocks of 4 KiB make 12C000h, so the base is 100000000h - 12C000h = FFED4000h. Block 255
  // is FFED4000h + FF000h = FFFD3000h.
  const FlashPartBlockEntry groups[] = {{0x10, 300}};
  BuildBlockTable(0xFFED4000u, 1, groups);
  SetBlockProtectByRange(0xFFFD3000, 0xFFFD3000, 1);  // block 255
  SetLogSetting(0, 4, 1);
  fe.Console().ClearTranscript();
  LogBlockProtectTable(BlockTable, GetBlockTableRowCount());
  const std::string text = fe.ConsoleText();
  // Each line holds 16 blocks. A message ends after block 255, the last on the line for 240, and
  // the next one starts at 256.
  EXPECT_THAT(text, HasSubstr("[   240] FFFC4000:  ( 4K)    ........-.......R\r\n\r\n[   256] FFFD4000"))
      << text;
  // The last line holds the 12 blocks 288-299, and no line for 304 follows.
  EXPECT_THAT(text, HasSubstr("[   288] FFFF4000:  ( 4K)    ........-....\r\n\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("[   304]")));
}

}  // namespace
