// RegionSetting from the region options and [Region], and the region-size
// check against a board map that lacks the selected regions.
#include <gmock/gmock.h>
#include <optional>
#include <string>
#include <vector>

#include "control/command_line/argument_parser.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "control/options/region_options.h"
#include "driver_fixture.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "firmware/update/region_image.h"
#include "sim/firmware/simulated_firmware.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;

// The region settings and arguments of one case, and the region bitmask expected once both are
// combined.
struct RegionCase {
  const char *name;
  std::vector<std::u16string> arguments;
  IniRegionSettings region;
  UINT8 setting;
};

// The bits follow from the rows: BIOS 0x01, ME 0x04, DESC 0x08 and EC 0x20, so -me with the BIOS
// setting gives 0x05. A setting counts only when it is exactly 1: BIOS=2 with DESC=1 gives just
// 0x08. The six together give 0x3F.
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
  // Installed before the parse so that SetRegionSetting sees the settings and the options
  // together.
  IniSettings.Region = c.region;
  SetArguments(c.arguments);
  // Null buffers are accepted when only the option state is wanted.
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
  // Clearing ME takes 0x04 out of 0x3F, giving 0x3B; SetEcRegionOnly then replaces the whole mask
  // with 0x20.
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
  // No board map was opened, so the BIOS region counts as size 0 and the 0x1000 request is refused
  // with both sizes shown in hex.
  EXPECT_FALSE(CheckRegionSize(0x1000));
  EXPECT_EQ(Console(), "Warning:\r\nNew BIOS region (00001000h) does not match with current (00000000h)\r\n\r\n");

  // Nowhere to copy it either.
  UINT8 image[16] = {};
  const UINT8 data[4] = {1, 2, 3, 4};
  // The copy fails for lack of a target region, and the image's first byte stays 0.
  EXPECT_FALSE(CopyRegionToImage(image, data, sizeof(data)));
  EXPECT_EQ(image[0], 0);
}

// A 256 KiB flash divided by a descriptor, as the firmware's 17h answer
// gives it; the test selects regions and offers a new region size.
class RegionsOnBoard : public DriverFixture {
 protected:
  // Builds a 256 KiB flash from the given map, then sets up the SMI buffers and the first SMI
  // before the region map is read, since each step needs the one before it. Screen logging is
  // enabled and the transcript cleared so that only the check's own output is compared.
  void Open(const std::vector<sim::DescriptorRegion> &map) {
    sim::Board board;
    board.flash.size = 0x40000;
    board.flash.descriptorMap = map;
    firmware_.emplace(platform_, board);
    ASSERT_TRUE(AllocateSmiBuffers());
    ASSERT_TRUE(InitialSmi());
    ASSERT_TRUE(SMI_GetExternalRegionMap(nullptr, 0));
    SetLogSetting(0, 4, 1);
    platform_.Console().ClearTranscript();
  }
  // Destroys the simulated firmware before the base fixture removes the failure handler.
  ~RegionsOnBoard() override { firmware_.reset(); }

 private:
  std::optional<sim::SimulatedFirmware> firmware_;
};

using Region = sim::DescriptorRegion;
// Each region is listed as type, offset and size; the ME and Ignition ME regions share offset
// 0x3000.
const Region kDescriptor = {0x00, 0x0, 0x1000};
const Region kGbe = {0x03, 0x1000, 0x2000};
const Region kMe = {0x02, 0x3000, 0xD000};
const Region kIgnitionMe = {0x20, 0x3000, 0x8000};
const Region kBios = {0x01, 0x20000, 0x20000};

struct SizeCase {
  const char *name;
  std::vector<Region> map;
  IniRegionSettings region;  // BIOS, GbE, ME, EC, DESC, Platform_Data
  UINT32 newSize;
  bool match;
  std::string console;  // a line the check writes
};

// An ME size smaller than the current one matches only when the map has no Ignition ME region.
// Beside Ignition ME, and for Ignition ME alone, a smaller size fails.
const SizeCase kSizeCases[] = {
    {"MeSmallerWithoutIgnition", {kDescriptor, kMe, kBios}, {0, 0, 1, 0, 0, 0}, 0xC000, true,
     "region size |match| ME\r\n"},
    {"MeEqualWithoutIgnition", {kDescriptor, kMe, kBios}, {0, 0, 1, 0, 0, 0}, 0xD000, true,
     "region size |match| ME\r\n"},
    {"MeLargerWithoutIgnition", {kDescriptor, kMe, kBios}, {0, 0, 1, 0, 0, 0}, 0xE000, false,
     "Warning:\r\nNew ME region (0000E000h) does not match with current (0000D000h)\r\n\r\n"},
    {"MeSmallerBesideIgnition", {kDescriptor, kMe, kIgnitionMe, kBios}, {0, 0, 1, 0, 0, 0}, 0xC000, false,
     "Warning:\r\nNew ME region (0000C000h) does not match with current (0000D000h)\r\n\r\n"},
    {"IgnitionMeAloneEqual", {kDescriptor, kIgnitionMe, kBios}, {0, 0, 1, 0, 0, 0}, 0x8000, true,
     "region size |match| Ignition ME\r\n"},
    {"IgnitionMeAloneSmaller", {kDescriptor, kIgnitionMe, kBios}, {0, 0, 1, 0, 0, 0}, 0x4000, false,
     "Warning:\r\nNew Ignition ME region (00004000h) does not match with current (00008000h)\r\n\r\n"},
    // The descriptor is checked first, then the BIOS; the first mismatch ends the check.
    {"DescriptorBeforeBios", {kDescriptor, kMe, kBios}, {1, 0, 0, 0, 1, 0}, 0x20000, false,
     "Warning:\r\nNew Descriptor region (00020000h) does not match with current (00001000h)\r\n\r\n"},
    {"BiosEqual", {kDescriptor, kMe, kBios}, {1, 0, 0, 0, 0, 0}, 0x20000, true, "region size |match| BIOS\r\n"},
};

class RegionSizeTable : public RegionsOnBoard, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RegionSizeTable, AgainstTheBoardMap) {
  const SizeCase &c = GetParam();
  // The board must be open before the settings are applied, so the check reads the simulated map.
  Open(c.map);
  IniSettings.Region = c.region;
  SetRegionSetting();
  EXPECT_EQ(CheckRegionSize(c.newSize), c.match ? TRUE : FALSE);
  EXPECT_THAT(Console(), HasSubstr(c.console)) << Console();
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionSizeTable, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

TEST_F(RegionsOnBoard, CopyGoesToTheFirstSelectedRegion) {
  Open({kDescriptor, kGbe, kMe, kBios});
  // GbE comes before the BIOS in the copy order.
  IniSettings.Region = {1, 1, 0, 0, 0, 0};
  SetRegionSetting();
  // Filled with 0xFF so that any byte written outside the target region shows up.
  std::vector<UINT8> image(0x40000, 0xFF);
  const UINT8 data[4] = {1, 2, 3, 4};
  EXPECT_TRUE(CopyRegionToImage(image.data(), data, sizeof(data)));
  EXPECT_EQ(std::vector<UINT8>(image.begin() + 0x1000, image.begin() + 0x1004), std::vector<UINT8>(data, data + 4));
  EXPECT_EQ(image[0xFFF], 0xFF);
  EXPECT_EQ(image[0x20000], 0xFF);
  EXPECT_THAT(Console(), HasSubstr(" GbE Region: Offset (0x1000) Size (0x4)\r\n")) << Console();
  // Data that would run past the ROM-sized image is not copied.
  IniSettings.Region = {1, 0, 0, 0, 0, 0};
  SetRegionSetting();
  // The BIOS region starts at 0x20000, so 0x20001 bytes would end one byte past the 0x40000-byte
  // image; the copy is refused and the region start stays 0xFF.
  std::vector<UINT8> tooLong(0x20001, 0xAA);
  EXPECT_FALSE(CopyRegionToImage(image.data(), tooLong.data(), static_cast<UINT32>(tooLong.size())));
  EXPECT_EQ(image[0x20000], 0xFF);
}

}  // namespace
}  // namespace command_line_test
