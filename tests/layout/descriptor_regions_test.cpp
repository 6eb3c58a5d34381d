// The flash-descriptor region map (17h): parsing the board's map, the kept
// answer, and the protect flags of a region selection.
#include <functional>

#include "control/options/region_options.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/region_selection.h"
#include "layout_fixture.h"

namespace {

using Region = sim::DescriptorRegion;

// 256 KiB of 4 KiB blocks: descriptor 0, GbE 1-2, ME 3-15, platform data
// 16-19, EC 20-31, BIOS 32-63.
std::vector<Region> DescriptorBoard() {
  // Each entry is a type, an offset in the flash, a size and an access value: descriptor 00h, GbE
  // 03h, ME 02h, platform data 04h, EC 05h, BIOS 01h.
  return {{0x00, 0x0, 0x1000, 0xB},      {0x03, 0x1000, 0x2000, 0xB},   {0x02, 0x3000, 0xD000, 0xD},
          {0x04, 0x10000, 0x4000, 0xF},  {0x05, 0x14000, 0xC000, 0xF},  {0x01, 0x20000, 0x20000, 0xA}};
}

class DescriptorRegions : public LayoutTest {
 protected:
  // The constructor runs before each test body, so every test opens this board unless it replaces
  // the map before Open().
  DescriptorRegions() {
    board.flash.size = 0x40000;
    board.flash.descriptorMap = DescriptorBoard();
  }
};

// A map, the type looked up, whether and where that type is found, and whether an ignition ME
// region is reported.
struct ParseRow {
  const char *what;
  std::vector<Region> map;
  uint8_t type;
  bool found;
  uint32_t offset;
  bool ignitionMe;
};

// Builds n - 1 filler GbE entries, then last as entry n, so n must be at least 1. With n = 17 the
// 20h entry is the 17th, and it is neither found nor reported.
std::vector<Region> Repeated(size_t n, Region last) {
  std::vector<Region> map(n - 1, {0x03, 0x1000, 0x1000});
  map.push_back(last);
  return map;
}

class MapParse : public DescriptorRegions, public testing::WithParamInterface<ParseRow> {};

TEST_P(MapParse, Row) {
  const ParseRow &r = GetParam();
  board.flash.descriptorMap = r.map;
  Open();
  ASSERT_TRUE(SMI_GetExternalRegionMap(nullptr, 0));
  ExternalRegionSlot slot = {};
  // Asserted, since the slot is read only when the type is found.
  ASSERT_EQ(GetExternalRegionByType(r.type, &slot), r.found);
  if (r.found) EXPECT_EQ(UINT32{slot.Offset}, r.offset);
  EXPECT_EQ(HasIgnitionMeRegion() != 0, r.ignitionMe);
}

// In "first of two" both entries are 01h and the lookup returns the first, at 20000h. In "16
// entries all used" the 20h entry in the last slot is found and reported as ignition ME.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapParse,
    testing::Values(ParseRow{"empty map", {}, 0x01, false, 0, false},
                    ParseRow{"all types", DescriptorBoard(), 0x04, true, 0x10000, false},
                    ParseRow{"first of two", {{0x01, 0x20000, 0x1000}, {0x01, 0x30000, 0x1000}}, 0x01, true, 0x20000,
                             false},
                    ParseRow{"16 entries all used", Repeated(16, {0x20, 0x5000, 0x1000}), 0x20, true, 0x5000, true},
                    ParseRow{"a 17th entry is not read", Repeated(17, {0x20, 0x5000, 0x1000}), 0x20, false, 0,
                             false}),
    RowName<ParseRow>);

// The BIOS line shows offset 20000h as an address, 100000000h - 40000h + 20000h = FFFE0000h,
// through FFFFFFFFh. With no 20h entry, the ignition ME slot stays at size 0.
TEST_F(DescriptorRegions, SummaryHoldsTheFirstOfEachType) {
  Open();
  ASSERT_TRUE(SMI_GetExternalRegionMap(nullptr, 0));
  ExternalRegionSummary s = {};
  GetExternalRegionMap(&s);
  EXPECT_EQ(UINT32{s.Descriptor.Size}, 0x1000u);
  EXPECT_EQ(UINT32{s.Gbe.Offset}, 0x1000u);
  EXPECT_EQ(UINT32{s.Me.Offset}, 0x3000u);
  EXPECT_EQ(s.Me.Access, 0xD);
  EXPECT_EQ(UINT32{s.PlatformData.Size}, 0x4000u);
  EXPECT_EQ(UINT32{s.Ec.Offset}, 0x14000u);
  EXPECT_EQ(UINT32{s.Bios.Size}, 0x20000u);
  EXPECT_EQ(UINT32{s.IgnitionMe.Size}, 0u);
  EXPECT_TRUE(ConsoleHas("  01h | FFFE0000 | FFFFFFFF | 00020000 | 00020000 |   A  |         BIOS\r\n")) << Console();
}

// The image is offered only on the first call, padded with zeros to 4096 bytes, with the count in
// ECX. The second call, with another image, is answered from the kept result and still succeeds.
TEST_F(DescriptorRegions, AskedOnceWithTheFirstCallersImage) {
  Open();
  // An image shorter than 4 KiB: its bytes, then zeros.
  std::vector<uint8_t> image(100, 0x5A);
  ASSERT_TRUE(SMI_GetExternalRegionMap(image.data(), static_cast<UINT32>(image.size())));
  std::vector<uint8_t> other(4096, 0xA5);
  EXPECT_TRUE(SMI_GetExternalRegionMap(other.data(), static_cast<UINT32>(other.size())));
  ASSERT_EQ(handler().CountCalls(0x17), 1u);
  const sim::ZentiCall call = handler().CallsTo(0x17).at(0);
  EXPECT_EQ(call.in.ecx, 4096u);
  std::vector<uint8_t> offered(4096, 0);
  std::fill(offered.begin(), offered.begin() + 100, 0x5A);
  EXPECT_EQ(call.Request(0), offered);
}

// A lookup before the step logs an error and then asks 17h itself with a 4 KiB zero buffer, so the
// summary is still filled.
TEST_F(DescriptorRegions, LookupBeforeTheStepAsksWithoutAnImage) {
  Open();
  ExternalRegionSummary s = {};
  GetExternalRegionMap(&s);
  EXPECT_TRUE(ConsoleHas(" [ERROR] SMI_GetExternalRegionMap must call before GetExternalRegionMap\r\n"));
  EXPECT_EQ(handler().CallsTo(0x17).at(0).Request(0), std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(UINT32{s.Bios.Offset}, 0x20000u);
}

// Status 03h fails the step. Later calls return false without asking again, and lookups fail too.
TEST_F(DescriptorRegions, FailedStepStaysFailed) {
  Open();
  handler().ScriptStatuses(0x17, {0x03});
  EXPECT_FALSE(SMI_GetExternalRegionMap(nullptr, 0));
  EXPECT_TRUE(ConsoleHas("<=== Zenti_17h (BIOS return not success)"));
  EXPECT_FALSE(SMI_GetExternalRegionMap(nullptr, 0));
  ExternalRegionSlot slot;
  EXPECT_FALSE(GetExternalRegionByType(0x01, &slot));
  EXPECT_EQ(handler().CountCalls(0x17), 1u);
}

struct SelectionRow {
  const char *what;
  std::function<void(IniRegionSettings &)> select;
  std::vector<Region> map;
  bool meLocked;
  const char *kept;
  bool result;
};

class RegionSelection : public DescriptorRegions, public testing::WithParamInterface<SelectionRow> {};

// The flash-part step builds the block table, and block 40 (FFFC0000h + 28000h = FFFE8000h) is
// marked beforehand to show what the 17h step keeps or frees. The selection reaches the step
// through IniSettings.Region and SetRegionSetting(), before the ME lock.
TEST_P(RegionSelection, Row) {
  const SelectionRow &r = GetParam();
  board.flash.descriptorMap = r.map;
  Open();
  ASSERT_TRUE(SMI_GetFlashPartInfo());
  ASSERT_TRUE(SMI_GetExternalRegionMap(nullptr, 0));
  SetBlockProtectByRange(0xFFFE8000, 0xFFFE8000, 1);  // block 40, set by the route before
  r.select(IniSettings.Region);
  SetRegionSetting();
  if (r.meLocked) SetMeRegionLocked();
  EXPECT_EQ(SetReservedRegion_17h(), r.result);
  EXPECT_EQ(ProtectedBlocks(), r.kept);
}

// ME's entry is retyped to 20h at the same 3000h-FFFFh, so selecting ME still frees blocks 3-15.
std::vector<Region> WithIgnitionMe() {
  std::vector<Region> map = DescriptorBoard();
  map[2].type = 0x20;
  return map;
}
// Drops the last entry, the BIOS region.
std::vector<Region> WithoutBios() {
  std::vector<Region> map = DescriptorBoard();
  map.pop_back();
  return map;
}

// Selected regions are freed and all other blocks kept: "bios" keeps 0-31 and frees block 40, and
// "me" frees ME's blocks 3-15. With nothing selected the flags stay as they were, only 40. A
// locked ME keeps everything; a map lacking the selected region keeps everything and returns
// false.
INSTANTIATE_TEST_SUITE_P(
    Selection, RegionSelection,
    testing::Values(
        SelectionRow{"nothing selected", [](IniRegionSettings &) {}, DescriptorBoard(), false, "40", true},
        SelectionRow{"bios", [](IniRegionSettings &s) { s.BIOS = 1; }, DescriptorBoard(), false, "0-31", true},
        SelectionRow{"me", [](IniRegionSettings &s) { s.ME = 1; }, DescriptorBoard(), false, "0-2,16-63", true},
        SelectionRow{"descriptor and gbe", [](IniRegionSettings &s) { s.DESC = s.GbE = 1; }, DescriptorBoard(),
                     false, "3-63", true},
        SelectionRow{"platform data and ec", [](IniRegionSettings &s) { s.Platform_Data = s.EC = 1; },
                     DescriptorBoard(), false, "0-15,32-63", true},
        SelectionRow{"me locked", [](IniRegionSettings &s) { s.ME = 1; }, DescriptorBoard(), true, "0-63", true},
        SelectionRow{"ignition me", [](IniRegionSettings &s) { s.ME = 1; }, WithIgnitionMe(), false, "0-2,16-63",
                     true},
        SelectionRow{"ignition me locked", [](IniRegionSettings &s) { s.ME = 1; }, WithIgnitionMe(), true, "0-63",
                     true},
        SelectionRow{"bios missing from the map", [](IniRegionSettings &s) { s.BIOS = 1; }, WithoutBios(), false,
                     "0-63", false},
        SelectionRow{"empty map", [](IniRegionSettings &s) { s.BIOS = s.ME = 1; }, {}, false, "0-63", false}),
    RowName<SelectionRow>);

}  // namespace
