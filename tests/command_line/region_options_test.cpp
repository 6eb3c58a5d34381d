// RegionSetting from the region options and [Region], and the region-size
// check against a board map that lacks the selected regions.
#include "control/command_line/argument_parser.h"
#include "control/config/ini_settings.h"
#include "control/options/region_options.h"
#include "driver_fixture.h"

namespace command_line_test {
namespace {

struct RegionCase {
  const char *name;
  std::vector<std::u16string> arguments;
  IniRegionSettings region;
  UINT8 setting;
};

const RegionCase kRegionCases[] = {
    {"Nothing", {}, {}, 0x00},
    {"Options", {u"-bios", u"-gbe", u"-me", u"-desc", u"-pdr", u"-ec"}, {}, 0x3F},
    {"Settings", {}, {1, 1, 1, 1, 1, 1}, 0x3F},
    {"OptionAndSetting", {u"-me"}, {1, 0, 0, 0, 0, 0}, 0x05},
    {"OnlyOneCounts", {}, {0, 0, 0, 1, 0, 0}, 0x20},
    {"SettingMustBeOne", {}, {2, 0, 0, 0, 1, 0}, 0x08},
};

class RegionTable : public DriverFixture, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionTable, Setting) {
  const RegionCase &c = GetParam();
  IniSettings.Region = c.region;
  SetArguments(c.arguments);
  ASSERT_TRUE(ProcessArgument(nullptr, nullptr));
  SetRegionSetting();
  EXPECT_EQ(GetRegionSetting(), c.setting);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionTable, ::testing::ValuesIn(kRegionCases),
                         [](const ::testing::TestParamInfo<RegionCase> &info) { return info.param.name; });

using RegionSelection = DriverFixture;

TEST_F(RegionSelection, NarrowedForEcAndMe) {
  IniSettings.Region = {1, 1, 1, 1, 1, 1};
  SetRegionSetting();
  ClearMeRegionSetting();
  EXPECT_EQ(GetRegionSetting(), 0x3B);
  SetEcRegionOnly();
  EXPECT_EQ(GetRegionSetting(), 0x20);
}

TEST_F(RegionSelection, SizeCheckAgainstAMapWithoutTheRegion) {
  // Nothing selected, or only EC: nothing to compare.
  EXPECT_TRUE(CheckRegionSize(0x1000));
  SetEcRegionOnly();
  EXPECT_TRUE(CheckRegionSize(0x1000));
  EXPECT_EQ(Console(), "");

  // A region the board map does not hold counts as size 0.
  IniSettings.Region.BIOS = 1;
  SetRegionSetting();
  EXPECT_EQ(GetRegionSetting(), 0x01);
  EXPECT_FALSE(CheckRegionSize(0x1000));
  EXPECT_EQ(Console(), "Warning:\r\nNew BIOS region (00001000h) does not match with current (00000000h)\r\n\r\n");

  // Nowhere to copy it either.
  UINT8 image[16] = {};
  const UINT8 data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(CopyRegionToImage(image, data, sizeof(data)));
  EXPECT_EQ(image[0], 0);
}

}  // namespace
}  // namespace command_line_test
