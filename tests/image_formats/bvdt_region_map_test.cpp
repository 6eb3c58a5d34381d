// LoadBvdtRegionMap and -pi: the image's own region map.
#include "firmware/images/bvdt_region_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "firmware/layout/flash_part.h"
#include "format_fixture.h"
#include "image_builders/rom_image.h"
#include "support/host_files.h"

namespace image_formats_test {
namespace {

using namespace image_builders;

// A loaded entry, holding its end address instead of a size, in a form that can be compared and
// printed.
struct MapEntry {
  UINT8 type;
  UINT32 start;
  UINT32 end;
  UINT8 action;
  bool operator==(const MapEntry &) const = default;
};

void PrintTo(const MapEntry &e, std::ostream *os) {
  char text[64];
  // Printed in hex with fixed widths, so failures read like the map itself.
  std::snprintf(text, sizeof text, "{%02Xh %08X-%08X action %u}", e.type, e.start, e.end, e.action);
  *os << text;
}

// Reads the driver's loaded map through GetBvdtRegionMap and checks that the count returned
// matches the map's own Count.
std::vector<MapEntry> LoadedMap() {
  const BvdtRegionMap *map = nullptr;
  UINT32 count = 0;
  EXPECT_TRUE(GetBvdtRegionMap(&map, &count));
  EXPECT_EQ(count, map->Count);
  std::vector<MapEntry> out;
  for (UINT32 i = 0; i < count; ++i) out.push_back({map->Type[i], map->Start[i], map->End[i], map->Action[i]});
  return out;
}

// Builds consecutive 4 KiB regions of type 01h starting at FF000000h, with the action alternating
// 0, 1, 0, ...
std::vector<RegionItem> ManyItems(int count) {
  std::vector<RegionItem> items;
  for (int i = 0; i < count; ++i)
    items.push_back({0x01, 0xFF000000u + static_cast<UINT32>(i) * 0x1000u, 0x1000, static_cast<UINT8>(i & 1)});
  return items;
}

struct MapRow {
  std::string name;
  Bytes image;
  std::vector<MapEntry> expected;
};

void PrintTo(const MapRow &row, std::ostream *os) { *os << row.name; }

std::vector<MapRow> MapRows() {
  // Four items whose third has a zero start and size. That entry is expected to be skipped, which
  // leaves three loaded.
  const std::vector<RegionItem> three = {
      {0xFE, 0xFFF00000, 0x10000, 1}, {0x06, 0xFFE00000, 0x20000, 0}, {0x0F, 0, 0, 0}, {0x16, 0xFFC00000, 0x1000, 2}};
  // The end is start + size - 1, e.g. FFF00000h + 10000h - 1 = FFF0FFFFh.
  const std::vector<MapEntry> threeLoaded = {
      {0xFE, 0xFFF00000, 0xFFF0FFFF, 1}, {0x06, 0xFFE00000, 0xFFE1FFFF, 0}, {0x16, 0xFFC00000, 0xFFC00FFF, 2}};
  std::vector<MapEntry> first200;
  for (const RegionItem &item : ManyItems(200))
    first200.push_back({item.type, item.start, item.start + 0xFFF, item.action});
  Bytes cut = encodeRegionMap({{0xFE, 0xFFF00000, 0x10000, 1}, {0x06, 0xFFE00000, 0x20000, 0}}, false);
  // The map is the 6-byte tag plus 20 entry bytes with no end marker. Dropping the last byte
  // leaves the second entry at 9 bytes, so only the first entry is loaded.
  cut.resize(cut.size() - 1);  // the second entry loses its action byte
  // Entries after the end marker are not read.
  Bytes ended = encodeRegionMap({{0xFE, 0xFFF00000, 0x10000, 1}});
  const Bytes more = encodeRegionMap(three, false);
  // The second map's entries are appended without their tag, directly after the first map's FFh
  // end.
  ended.insert(ended.end(), more.begin() + static_cast<std::ptrdiff_t>(kRegionMapTag.size()), more.end());

  // In the 210-entry row the entries take 2100 bytes after the tag at 100h, well inside 2000h, yet
  // only the first 200 are expected. In the 4 GiB row, FFFF0000h + 20000h passes 32 bits and the
  // end is expected as FFFFFFFFh.
  return {
      {"ZeroEntryIsSkipped", RomImageBuilder().regionMap(three).build(), threeLoaded},
      {"EndMarkerStopsTheList", RomImageBuilder().raw(ended).build(), {{0xFE, 0xFFF00000, 0xFFF0FFFF, 1}}},
      {"EmptyList", RomImageBuilder().regionMap({}).build(), {}},
      {"NoEndMarkerReadsExactly200", RomImageBuilder(0x2000, 0x00).regionMap(ManyItems(210), false).build(), first200},
      {"EntryCutByTheEndOfTheImage", RomImageBuilder(0).raw(cut).build(), {{0xFE, 0xFFF00000, 0xFFF0FFFF, 1}}},
      {"TagAtTheVeryEnd", RomImageBuilder(0).raw(toBytes(kRegionMapTag)).build(), {}},
      {"EndPast4GiBIsClamped",
       RomImageBuilder().regionMap({{0x04, 0xFFFF0000, 0x20000, 0}}).build(),
       {{0x04, 0xFFFF0000, 0xFFFFFFFF, 0}}},
  };
}

class BvdtRegionMapLoad : public LoadedDriver, public ::testing::WithParamInterface<MapRow> {};

TEST_P(BvdtRegionMapLoad, Table) {
  const MapRow &row = GetParam();
  auto image = ExactCopy(row.image, row.image.size());
  // Every row, including the empty list and the bare tag, is expected to load successfully.
  ASSERT_TRUE(LoadBvdtRegionMap(image.get(), SizeOf(row.image)));
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 1);
  EXPECT_EQ(LoadedMap(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, BvdtRegionMapLoad, ::testing::ValuesIn(MapRows()),
                         [](const auto &info) { return info.param.name; });

// The loaded flag starts at 0, and a failed load on an image without a map leaves it at 0.
TEST_F(LoadedDriver, BvdtRegionMapLoadReplacesAndTheFlagStays) {
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 0);
  const Bytes plain(0x1000, 0xFF);
  EXPECT_FALSE(LoadBvdtRegionMap(plain.data(), SizeOf(plain)));
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 0);

  const Bytes two = RomImageBuilder().regionMap({{0xFE, 0xFFF00000, 0x1000, 0}, {0x06, 0xFFE00000, 0x1000, 0}}).build();
  ASSERT_TRUE(LoadBvdtRegionMap(two.data(), SizeOf(two)));
  const Bytes one = RomImageBuilder().regionMap({{0x0F, 0xFFD00000, 0x2000, 1}}).build();
  ASSERT_TRUE(LoadBvdtRegionMap(one.data(), SizeOf(one)));
  // The second load replaces the first map rather than adding to it: only the single entry
  // remains.
  EXPECT_EQ(LoadedMap(), (std::vector<MapEntry>{{0x0F, 0xFFD00000, 0xFFD01FFF, 1}}));

  // An image without a map empties it; the loaded flag is never cleared.
  EXPECT_FALSE(LoadBvdtRegionMap(plain.data(), SizeOf(plain)));
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 1);
  EXPECT_TRUE(LoadedMap().empty());
  const BvdtRegionMap *map = nullptr;
  ASSERT_TRUE(GetBvdtRegionMap(&map, nullptr));
  // GetBvdtRegionMap accepts a null count. The first Start reads 0 once the map has been emptied.
  EXPECT_EQ(map->Start[0], 0u);
}

class QueryRegionMap : public LoadedDriver {
 protected:
  // Creates a work directory on the temporary host directory, mounts it as a volume and runs the
  // shell in fs0:\WORK, so relative file names resolve there. The transcript is cleared so only
  // the command's own output is compared.
  void SetUp() override {
    LoadedDriver::SetUp();
    std::filesystem::create_directories(dir.Path() / "work");
    volume = &fe.AddVolume(dir.Path());
    fe.PrepareShellRun({.volume = volume, .currentDirectory = u"fs0:\\WORK"});
    fe.Console().ClearTranscript();
  }
  void WriteImage(const std::string &name, const Bytes &image) {
    // Writes the image as a host file in the work directory, where ShowBvdtRegionMapOfFile finds
    // it by its bare name.
    trevok_test::WriteHostFile(dir.Path() / "work" / name, std::string(image.begin(), image.end()));
  }

  trevok_test::TempDirectory dir;
  sim::Volume *volume = nullptr;
};

TEST_F(QueryRegionMap, ShowsTheMapOfAFile) {
  WriteImage(
      "bios.rom",
      RomImageBuilder()
          .bvdt({.modelName = "TRV-14"})
          .regionMap({{0xFE, 0xFFF00000, 0x10000, 1}, {0x06, 0xFFE00000, 0x20000, 0}, {0x33, 0xFFD00000, 0x800, 0}})
          .build());
  ASSERT_TRUE(ShowBvdtRegionMapOfFile(u"bios.rom"));
  // %X is zero-padded to its width.
  const UINT32 base = GetRomBaseAddress();
  // The Offset column is the address minus the ROM base, so these rows are formatted at run time.
  // Types FEh and 06h get descriptions, and 33h gets a blank one.
  char rows[3][128];
  std::snprintf(rows[0], sizeof rows[0], "  FEh | FFF00000 | FFF0FFFF | 00010000 | %08X |   1  |Private Region\r\n",
                0xFFF00000u - base);
  std::snprintf(rows[1], sizeof rows[1], "  06h | FFE00000 | FFE1FFFF | 00020000 | %08X |   0  |   NV Storage\r\n",
                0xFFE00000u - base);
  std::snprintf(rows[2], sizeof rows[2], "  33h | FFD00000 | FFD007FF | 00000800 | %08X |   0  |             \r\n",
                0xFFD00000u - base);
  EXPECT_EQ(fe.ConsoleText(),
            std::string("                BVDT Protect/Private Region MAP\r\n"
                        " Type |Start Addr| End Addr |   Size   |  Offset  |Action| Description \r\n"
                        "------+----------+----------+----------+----------+------+-------------\r\n") +
                rows[0] + rows[1] + rows[2]);
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 1);  // the map stays loaded afterwards
  EXPECT_EQ(LoadedMap().size(), 3u);
}

TEST_F(QueryRegionMap, FailsOnAMissingFileOrMap) {
  // A missing file prints the load error.
  EXPECT_FALSE(ShowBvdtRegionMapOfFile(u"none.rom"));
  EXPECT_EQ(fe.ConsoleText(), "Error: Load file failed!\r\n");

  fe.Console().ClearTranscript();
  WriteImage("plain.rom", RomImageBuilder().bvdt({.modelName = "TRV-14"}).build());
  EXPECT_FALSE(ShowBvdtRegionMapOfFile(u"plain.rom"));
  // A file that has a table but no region map prints this error and leaves the map unloaded.
  EXPECT_EQ(fe.ConsoleText(), "Error: The region map is NOT found!\r\n");
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 0);
}

}  // namespace
}  // namespace image_formats_test
