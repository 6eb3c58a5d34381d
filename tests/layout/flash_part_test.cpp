// The flash part (13h) as the driver decodes it: ROM size codes, geometry,
// block table, and the answers it refuses.
#include <cstring>

#include "firmware/layout/flash_part.h"
#include "layout_fixture.h"
#include "sim/firmware/flash_geometry.h"

namespace {

using Group = sim::FlashBlockGroup;

// Indices 01h-0Bh give 128 KiB doubled per step, e.g. 05h is 20000h << 4 = 200000h, whatever size
// is passed. FFh returns the passed size, and 00h, 0Ch and FEh give 0.
TEST(RomSize, FromSizeIndex) {
  const struct {
    UINT8 index;
    UINT32 specified, size;
  } rows[] = {
      {0x00, 0x1000000, 0},        {0x01, 0, 0x20000},    {0x02, 0, 0x40000},      {0x03, 0, 0x80000},
      {0x04, 0, 0x100000},         {0x05, 0, 0x200000},   {0x06, 0, 0x400000},     {0x07, 0, 0x800000},
      {0x08, 0, 0x1000000},        {0x09, 0, 0x2000000},  {0x0A, 0, 0x4000000},    {0x0B, 7, 0x8000000},
      {0x0C, 0x1000000, 0},        {0xFE, 0x1000000, 0},  {0xFF, 0x300000, 0x300000}, {0xFF, 0, 0},
  };
  for (const auto &r : rows)
    EXPECT_EQ(GetRomSizeFromIndex(r.index, r.specified), r.size) << "index " << int(r.index);
}

// A 13h answer whose block list is edited after the firmware wrote it.
using BlockEdit = std::vector<std::pair<uint16_t, uint16_t>>;

// groups shape the sim's flash blocks, and sizeIndex, when set, replaces the part's size index.
// base, blockSize and blockCount are what the getters must return after the call.
struct DecodeRow {
  const char *what;
  uint32_t romSize;
  std::vector<Group> groups;
  std::optional<uint8_t> sizeIndex;
  BlockEdit edit;  // when not empty: the entries answered in place of the groups
  bool decoded;
  uint32_t base, blockSize, blockCount;
  const char *reason;  // in the log when refused
};

class FlashPartDecode : public LayoutTest, public testing::WithParamInterface<DecodeRow> {};

TEST_P(FlashPartDecode, Row) {
  const DecodeRow &r = GetParam();
  board.flash.size = r.romSize;
  board.flash.blockGroups = r.groups;
  board.flash.part.sizeIndex = r.sizeIndex;
  Open();
  if (!r.edit.empty()) {
    // Each entry is 4 bytes: a 2-byte size in 100h-byte units, then a 2-byte count, copied in host
    // order over a zeroed 1 KiB list at ESI, where the firmware wrote its own list. For example
    // {100h, 4} is four 64 KiB blocks.
    handler().SetAnswerHook(0x13, [edit = r.edit](sim::ZentiCallContext &context) {
      std::vector<uint8_t> list(1024, 0);
      for (size_t i = 0; i < edit.size(); ++i) {
        std::memcpy(&list[i * 4], &edit[i].first, 2);
        std::memcpy(&list[i * 4 + 2], &edit[i].second, 2);
      }
      context.Write(context.in().esi, list);
    });
  }
  EXPECT_EQ(SMI_GetFlashPartInfo(), r.decoded);
  // A decoded part sits at the top of 4 GiB, e.g. 100000000h - 40000h = FFFC0000h. When the part
  // is refused, base and size stay 0.
  EXPECT_EQ(GetRomBaseAddress(), r.decoded ? r.base : 0u);
  EXPECT_EQ(GetRomSize(), r.decoded ? r.romSize : 0u);
  // The block size follows the first group: 10000h in "a group of 0 blocks", 1000h in "mixed
  // sizes".
  EXPECT_EQ(GetRomBlockSize(), r.blockSize);
  EXPECT_EQ(GetRomBlockCount(), r.blockCount);
  EXPECT_EQ(handler().CountCalls(0x13), 1u) << "asked once, whatever the answer";
  if (r.reason != nullptr) EXPECT_TRUE(ConsoleHas(r.reason)) << Console();
  if (!r.decoded) return;
  EXPECT_EQ(GetBlockTableRowCount(), r.blockCount);
  // Rows ascend without a gap from the base to 4 GiB, each where the sim's
  // flash has a block of that size.
  uint64_t next = r.base;
  // Each row is checked against the sim's block at its address, with its flag still clear.
  for (UINT32 i = 0; i < GetBlockTableRowCount(); ++i) {
    const BlockEntry row = BlockTable[i];
    ASSERT_EQ(row.Address, next) << "row " << i;
    const auto block = sim::FlashBlockAt(live().flash, row.Address);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size, row.Size);
    ASSERT_EQ(row.Protected, 0);
    next += row.Size;
  }
  EXPECT_EQ(next, 0x100000000ull);
}

// The table holds at most 8000h rows: 8000h blocks of 4 KiB (128 MiB, base F8000000h) decode, and
// one more block is refused.
constexpr const char *kTooMany = "Out of buffer, block count larger than MAX_FLASH_BLOCK_COUNT(0x8000)";

// In "size 0 ends the list" only {100h, 4} counts, which matches the 40000h ROM; reading on, 16
// more 4 KiB blocks would overshoot it. "blocks beyond the ROM" has 41h * 1000h = 41000h against
// 40000h.
INSTANTIATE_TEST_SUITE_P(
    Geometry, FlashPartDecode,
    testing::Values(
        DecodeRow{"default 16 MiB of 4 KiB", 0x1000000, {}, {}, {}, true, 0xFF000000, 0x1000, 0x1000, nullptr},
        DecodeRow{"mixed sizes", 0x40000, {{0x1000, 16}, {0x10000, 3}}, {}, {}, true, 0xFFFC0000, 0x1000, 19,
                  nullptr},
        DecodeRow{"a group of 0 blocks", 0x40000, {{0x10000, 4}, {0x1000, 0}}, {}, {}, true, 0xFFFC0000, 0x10000,
                  4, nullptr},
        DecodeRow{"size 0 ends the list", 0x40000, {{0x10000, 4}}, {}, {{0x100, 4}, {0, 9}, {0x10, 16}}, true, 0xFFFC0000,
                  0x10000, 4, nullptr},
        DecodeRow{"size FFFFh ends the list", 0x40000, {{0x10000, 4}}, {}, {{0x100, 4}, {0xFFFF, 9}, {0x10, 16}}, true,
                  0xFFFC0000, 0x10000, 4, nullptr},
        DecodeRow{"size given in bytes", 0x300000, {{0x10000, 0x30}}, {}, {}, true, 0xFFD00000, 0x10000, 0x30,
                  nullptr},
        DecodeRow{"exactly 8000h blocks", 0x8000000, {{0x1000, 0x8000}}, {}, {}, true, 0xF8000000, 0x1000,
                  0x8000, nullptr},
        DecodeRow{"8001h blocks", 0x8001000, {{0x1000, 0x8000}, {0x1000, 1}}, {}, {}, false, 0, 0, 0, kTooMany},
        DecodeRow{"blocks short of the ROM", 0x1000000, {{0x1000, 0xFFF}}, {}, {}, false, 0, 0, 0,
                  "Block total differs from ROM size"},
        DecodeRow{"blocks beyond the ROM", 0x40000, {{0x1000, 0x41}}, {}, {}, false, 0, 0, 0,
                  "Block total differs from ROM size"},
        DecodeRow{"size index 0", 0x40000, {{0x1000, 0x40}}, 0x00, {}, false, 0, 0, 0, "ROM size is 0"},
        DecodeRow{"size index 0Ch", 0x40000, {{0x1000, 0x40}}, 0x0C, {}, false, 0, 0, 0, "ROM size is 0"}),
    RowName<DecodeRow>);

// Status 23h fails the step and is logged. The second call returns false without asking again, and
// size and base stay 0.
TEST_F(LayoutTest, FailedFlashPartStaysFailedForTheRun) {
  Open();
  handler().ScriptStatuses(0x13, {0x23});
  EXPECT_FALSE(SMI_GetFlashPartInfo());
  EXPECT_TRUE(ConsoleHas("<=== Zenti_13h (BIOS return not success)")) << Console();
  EXPECT_TRUE(ConsoleHas("<=== FuncGetFlashPartInfo (ZENTI failed)"));
  // The firmware would answer now; the run keeps the failure.
  EXPECT_FALSE(SMI_GetFlashPartInfo());
  EXPECT_EQ(GetRomSize(), 0u);
  EXPECT_EQ(GetRomBaseAddress(), 0u);
  EXPECT_EQ(handler().CountCalls(0x13), 1u);
}

// ECX goes in as 0, and the firmware's two writes land at EDI and then ESI. The log shows the
// default part: 16 MiB at FF000000h in 1000h blocks.
TEST_F(LayoutTest, FlashPartRegistersAndLog) {
  Open();
  ASSERT_TRUE(SMI_GetFlashPartInfo());
  const sim::ZentiCall call = handler().CallsTo(0x13).at(0);
  EXPECT_EQ(call.in.ecx, 0u);
  EXPECT_EQ(call.writes.at(0).address, call.in.edi);  // the 72-byte record
  EXPECT_EQ(call.writes.at(1).address, call.in.esi);  // the block list
  for (const char *line : {" Flash Part Information (13h)\r\n", "         Vendor | Simflash\r\n",
                           "           Type | TRVSPI128\r\n", "       ROM Size | 0x1000000\r\n",
                           "   Base Address | 0xFF000000\r\n", "ROM Block Count | 0x1000\r\n"})
    EXPECT_TRUE(ConsoleHas(line)) << line;
}

}  // namespace
