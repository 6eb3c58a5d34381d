// ZENTI 1Eh: the whole ROM map decoded, kept and looked up, and the NV-storage
// guard of secure-boot platforms built on it.
#include "channel_fixture.h"
#include "control/command_line/command_table.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/secure_boot_guard.h"
#include "firmware/platform/whole_rom_map.h"

namespace {

// kRomBase is the 4 GiB top less kRomSize (100000000h - 1000000h = FF000000h); the Offset checks
// below expect the ROM base that SetRomSize(kRomSize) yields to be this address.
constexpr uint32_t kRomSize = 0x1000000;
constexpr uint32_t kRomBase = 0xFF000000;

// The ROM geometry as a 13h answer gives it.
void SetRomSize(uint32_t size) {
  FlashPartInfo info = {};
  // SizeIndex FFh is paired with an explicit SizeSpecified, so the size comes from the caller and
  // not from an index.
  info.SizeIndex = 0xFF;
  info.SizeSpecified = size;
  FlashPartBlockInfo blocks = {};
  // Block sizes are in 100h-byte units (the block table tests build 4 KiB blocks from 10h), so
  // this is one group of 64 KiB blocks; for 16 MiB the count is 1000000h / 10000h = 256.
  blocks.Entries[0] = {0x100, static_cast<UINT16>(size / 0x10000)};
  // A {FFFFh, 0} entry closes the block group list.
  blocks.Entries[1] = {0xFFFF, 0};
  ASSERT_TRUE(Process13hOutputData(&info, &blocks));
}

struct Item {
  uint8_t type;
  uint32_t start, size, attributes;
};

// Each item takes 13 bytes: the type at +0, then start, size and attributes as little-endian u32
// at +1, +5 and +9; b.at checks the type byte's bounds, so items that do not fit the length throw.
Bytes Items(const std::vector<Item> &items, size_t length = WHOLE_ROM_MAP_ANSWER_SIZE, bool end = true) {
  Bytes b(length, 0);
  size_t at = 0;
  for (const Item &item : items) {
    b.at(at) = item.type;
    SetLe32(b, at + 1, item.start);
    SetLe32(b, at + 5, item.size);
    SetLe32(b, at + 9, item.attributes);
    at += 13;
  }
  // The FFh end mark goes after the last item only when there is room, so items that fill the
  // whole length, or end == false, leave the walk to stop at the end of the buffer.
  if (end && at < length) b[at] = 0xFF;
  return b;
}

struct ItemCase {
  const char *name;
  Item item;
  bool kept;
  const char *line;  // logged for a skipped item
};

class WholeRomMapItem : public ChannelTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(WholeRomMapItem, IsKeptOrSkippedWithItsReason) {
  const ItemCase &c = GetParam();
  SetRomSize(kRomSize);
  const Bytes answer = Items({c.item});
  WholeRomRegion regions[WHOLE_ROM_MAP_MAX_REGIONS] = {};
  // count starts at EEh, so the assertion shows that the call wrote it, also when it writes 0.
  UINT8 count = 0xEE;
  GetWholeRomMapFromBuffer(answer.data(), static_cast<UINT32>(answer.size()), regions, &count);
  ASSERT_EQ(count, c.kept ? 1 : 0);
  if (!c.kept) {
    EXPECT_TRUE(ConsoleHas(c.line));
    return;
  }
  const WholeRomRegion region = regions[0];
  EXPECT_EQ(region.Type, c.item.type);
  EXPECT_EQ(uint32_t{region.Start}, c.item.start);
  EXPECT_EQ(uint32_t{region.Size}, c.item.size);
  EXPECT_EQ(uint32_t{region.Offset}, c.item.start - kRomBase);
  // The end is summed in 64 bits and then cut to 32; for EndsExactlyAt4Gb, FFF00000h + 100000h - 1
  // = FFFFFFFFh still fits.
  EXPECT_EQ(uint32_t{region.End}, static_cast<uint32_t>(uint64_t{c.item.start} + c.item.size - 1));
  EXPECT_EQ(uint32_t{region.Attributes}, c.item.attributes);
}

// PastThe4GbEnd ends one byte past 4 GiB (FFF00000h + 100001h = 100000001h), HugeSize wraps past 4
// GiB, and BelowTheRomBase starts at FEFFF000h, which is under FF000000h.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeRomMapItem,
    ::testing::Values(
        ItemCase{"WholeRom", {0x03, kRomBase, kRomSize, 0}, true, ""},
        ItemCase{"EndsExactlyAt4Gb", {0x00, 0xFFF00000, 0x100000, 0x5}, true, ""},
        ItemCase{"InTheMiddle", {0x06, kRomBase + 0x40000, 0x20000, 0x1}, true, ""},
        ItemCase{"BelowTheRomBase",
                 {0x06, kRomBase - 0x1000, 0x2000, 0},
                 false,
                 "Invalid item found (start address < ROM base address), skip it\r\n"},
        ItemCase{"PastThe4GbEnd",
                 {0x06, 0xFFF00000, 0x100001, 0},
                 false,
                 "Invalid item found (start address + size over 4G), skip it\r\n"},
        ItemCase{"HugeSize",
                 {0x06, kRomBase, 0xFFFFFFFF, 0},
                 false,
                 "Invalid item found (start address + size over 4G), skip it\r\n"},
        ItemCase{"SizeZero",
                 {0x06, kRomBase, 0, 0},
                 false,
                 "Invalid item found (start address or size is zero), skip it\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

struct StartZeroCase {
  const char *name;
  uint32_t size;
  const char *line;
};

class WholeRomMapStartZero : public ChannelTest, public ::testing::WithParamInterface<StartZeroCase> {};

// Without a flash part answer the ROM base is 0, so a start of 0 passes the
// first test; 4 GB - start, taken in 32 bits, then leaves it no room.
TEST_P(WholeRomMapStartZero, IsSkippedWithTheLineOfItsSize) {
  Open();
  // With function 13h answering status 23h there is no flash part answer, so the ROM base stays 0.
  handler().SetStanding(0x13, sim::ScriptStep::Status(0x23));
  ASSERT_EQ(GetRomBaseAddress(), 0u);
  // The console is cleared before the walk, so the count below sees only the lines that this one
  // item logs.
  ClearConsole();
  const Bytes answer = Items({{0x06, 0, GetParam().size, 0}});
  WholeRomRegion regions[WHOLE_ROM_MAP_MAX_REGIONS] = {};
  UINT8 count = 0xEE;
  GetWholeRomMapFromBuffer(answer.data(), static_cast<UINT32>(answer.size()), regions, &count);
  EXPECT_EQ(count, 0);
  // Exactly one reason is logged per skipped item, even when more than one check would fail.
  EXPECT_EQ(CountInConsole("Invalid item found"), 1u);
  EXPECT_TRUE(ConsoleHas(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholeRomMapStartZero,
    ::testing::Values(StartZeroCase{"SizeZero", 0, "Invalid item found (start address or size is zero), skip it\r\n"},
                      StartZeroCase{"SomeSize", 0x1000, "Invalid item found (start address + size over 4G), skip it\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChannelTest, WalkEndsAtTheEndMarkOrTheEndOfTheAnswer) {
  SetRomSize(kRomSize);
  WholeRomRegion regions[WHOLE_ROM_MAP_MAX_REGIONS] = {};
  UINT8 count = 0;
  const std::vector<Item> two = {{0x06, kRomBase, 0x1000, 0}, {0x03, kRomBase + 0x1000, 0x1000, 0}};
  const Bytes marked = Items(two);
  GetWholeRomMapFromBuffer(marked.data(), static_cast<UINT32>(marked.size()), regions, &count);
  EXPECT_EQ(count, 2);
  // When the end mark is reached, the walk stops without logging "End of Buffer".
  EXPECT_FALSE(ConsoleHas("End of Buffer"));
  // No end mark and an answer of 2.5 items: the half item is not read.
  const Bytes cut = Items(two, 32, false);
  // The same regions array and count are reused; count is written again, so 2 shows that the half
  // item was not counted.
  GetWholeRomMapFromBuffer(cut.data(), static_cast<UINT32>(cut.size()), regions, &count);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(ConsoleHas("End of Buffer\r\n"));
}

TEST_F(ChannelTest, TableHoldsTwoHundredRegions) {
  SetRomSize(kRomSize);
  std::vector<Item> items;
  // The 250 items are 4 KiB each at consecutive addresses inside the 16 MiB ROM (250 * 1000h =
  // FA000h), so every one is valid and only the table size can cut the list.
  for (uint32_t i = 0; i < 250; ++i) items.push_back({static_cast<uint8_t>(i % 7), kRomBase + i * 0x1000, 0x1000, i});
  const Bytes answer = Items(items);
  WholeRomRegion regions[WHOLE_ROM_MAP_MAX_REGIONS] = {};
  UINT8 count = 0;
  GetWholeRomMapFromBuffer(answer.data(), static_cast<UINT32>(answer.size()), regions, &count);
  EXPECT_EQ(count, 200);
  // Attributes equals the item index, so 199 in the last slot shows that the first 200 items were
  // kept in order.
  EXPECT_EQ(uint32_t{regions[199].Attributes}, 199u);
}

TEST_F(ChannelTest, MapIsReadOnceAndLookedUpByType) {
  SetRomSize(kRomSize);
  board.flash.size = kRomSize;
  board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  Open();
  WholeRomRegion regions[WHOLE_ROM_MAP_MAX_REGIONS];
  UINT8 count = 0;
  ASSERT_TRUE(SMI_GetWholeRomMap(regions, &count));
  EXPECT_EQ(count, 6);
  // The default map holds six regions, one of them of type 06h; this lookup uses the map stored by
  // the read above.
  EXPECT_EQ(CountWholeRomRegions(0x06), 1);
  WholeRomRegion nv;
  ASSERT_TRUE(GetWholeRomRegionByType(0x06, &nv, 0));
  EXPECT_EQ(uint32_t{nv.Start}, kRomBase);
  EXPECT_EQ(uint32_t{nv.Offset}, 0u);
  WholeRomRegion second;
  // Index 1 asks for a second type-06h region; there is none, so the call fails and zeroes all 21
  // bytes of the output (checked next).
  EXPECT_FALSE(GetWholeRomRegionByType(0x06, &second, 1));
  EXPECT_EQ(Bytes(reinterpret_cast<uint8_t *>(&second), reinterpret_cast<uint8_t *>(&second) + 21), Bytes(21, 0));
  // Several lookups still issue 1Eh only once, because the map is read once and then kept.
  EXPECT_EQ(handler().CountCalls(0x1E), 1u);
  ClearConsole();
  ShowWholeRomMap();
  // The row is printed from the stored map: FF000000h to FF03FFFFh is 40000h bytes.
  EXPECT_TRUE(ConsoleHas("  06h | FF000000 | FF03FFFF | 00040000 | 00000000 |   0  |"));
  EXPECT_EQ(handler().CountCalls(0x1E), 1u);
}

TEST_F(ChannelTest, FailedMapReadLeavesItEmptyForTheLoad) {
  SetRomSize(kRomSize);
  Open();
  // Status 22h makes the 1Eh read fail.
  handler().ScriptStatuses(0x1E, {0x22});
  UINT8 count = 9;
  // A null region array is passed; the failed read still writes count 0.
  EXPECT_FALSE(SMI_GetWholeRomMap(nullptr, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CountWholeRomRegions(0x06), 0);
  // The failed read is not tried again by the lookup that follows.
  EXPECT_EQ(handler().CountCalls(0x1E), 1u);
}

TEST_F(ChannelTest, SecureBootGuardRefusesWithoutAnyRegion) {
  board.flash.wholeRomMap.clear();
  Open();
  EXPECT_FALSE(CheckSecureBootNvStorage());
  // With no regions, the guard refuses and prints a notice that names the ini setting for skipping
  // the check.
  EXPECT_TRUE(ConsoleHas("Flash process will be terminated!\r\n\r\nCurrent platform supports secure boot feature,"));
  EXPECT_TRUE(ConsoleHas("        SkipSecureBootProtectionCheck=1\r\n\r\n"));
}

TEST_F(ChannelTest, SecureBootGuardCanBeSkipped) {
  board.flash.wholeRomMap.clear();
  // Either the command flag or the ini field lets the guard pass without a map.
  SetCommandFlag(CMD_SKIP_SBP, 1);
  Open();
  EXPECT_TRUE(CheckSecureBootNvStorage());
  // The flag is cleared again, so the next check passes on the ini field alone.
  SetCommandFlag(CMD_SKIP_SBP, 0);
  IniSettings.EngineeringErrorDisable.SkipSecureBootProtectionCheck = 1;
  EXPECT_TRUE(CheckSecureBootNvStorage());
  EXPECT_FALSE(ConsoleHas("Flash process will be terminated!"));
}

TEST_F(ChannelTest, SecureBootGuardPassesWithTheMap) {
  SetRomSize(kRomSize);
  Open();
  // The board's default map is left in place here, and with it the guard passes.
  EXPECT_TRUE(CheckSecureBootNvStorage());
}

}  // namespace
