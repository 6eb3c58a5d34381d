// Images that are not exactly the ROM: the BIOS region of a flash divided by
// a descriptor, an EC part in front of the BIOS data, and the sizes that are
// refused before anything is written.
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "control/options/region_options.h"
#include "firmware/components/ec_data_buffer.h"
#include "update_fixture.h"

namespace update_body_test {
namespace {

// A 2 MiB flash divided by a descriptor: descriptor, GbE, platform data, ME
// up to 1 MiB, the BIOS region in the top 1 MiB.
constexpr uint32_t kDescribedRomSize = 0x200000;
constexpr uint32_t kBiosRegionOffset = 0x100000;
// The top half of the 2 MiB flash, from 100000h to 200000h.
constexpr uint32_t kBiosRegionSize = 0x100000;

class DescribedFlash : public UpdateBodyTest {
 protected:
  // The fixture's default flash is replaced by the 2 MiB described layout before any run starts.
  DescribedFlash() : described(Pattern(kDescribedRomSize, 0x23)) {
    board.flash.size = kDescribedRomSize;
    board.flash.wholeRomMap = sim::DefaultWholeRomMap(kDescribedRomSize);
    board.flash.descriptorMap = sim::DescriptorLayout(kDescribedRomSize);
    board.flash.contents = described;
  }
  const Bytes described;
};

TEST_F(DescribedFlash, ABiosRegionImageWritesTheBiosRegionOnly) {
  // The image is exactly the size of the BIOS region, 100000h bytes.
  const Bytes region = WithBvdt(Pattern(kBiosRegionSize, 0x99));
  WriteImage("BIOS.BIN", region);
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  Bytes expected = described;
  std::copy(region.begin(), region.end(), expected.begin() + kBiosRegionOffset);
  EXPECT_TRUE(Flash() == expected);
  // One 15h call per block of the BIOS region and none for the lower 1 MiB.
  EXPECT_EQ(live().flash.counters.Smis(0x15), kBiosRegionSize / kBlock);
  // The image chose the region by itself, in the settings and in the text a
  // later capsule run would take over.
  EXPECT_EQ(IniSettings.Region.BIOS, 1);
  EXPECT_EQ(GetRegionSetting(), 0x01);
  // The INI buffer comes back as a pointer and a length, so the text is built from the length and
  // not from a terminator.
  CHAR8 *text = nullptr;
  UINT32 length = 0;
  GetIniBuffer(&text, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text, length).find("[Region]\r\nBIOS=1"), std::string::npos) << std::string(text, length);
  EXPECT_EQ(TakenAroundRomAccess(), Then(RunOpening(), {Call(0x17), Call(0x48), Call(0x4C), Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B), Hook(0x03), Hook(0x0A), Call(0x1A),
                                                        Hook(0x00), Call(0x16)}));
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  EXPECT_EQ(live().completions[0].status, 1);
}

TEST_F(DescribedFlash, AnEcPartBeforeTheBiosRegionGoesWithEcb) {
  const Bytes ec = Pattern(0x10000, 0xEC);
  const Bytes region = WithBvdt(Pattern(kBiosRegionSize, 0x99));
  // The file is a 64 KiB EC part followed by the 1 MiB BIOS region image.
  WriteImage("BIOS.BIN", Join(ec, region));
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-bios", u"-ecb"}));

  Bytes expected = described;
  std::copy(region.begin(), region.end(), expected.begin() + kBiosRegionOffset);
  EXPECT_TRUE(Flash() == expected);
  // The leading 64 KiB is held in the EC data buffer rather than written to the flash.
  ASSERT_EQ(GetEcDataSize(), ec.size());
  EXPECT_TRUE(Bytes(GetEcDataBuffer(), GetEcDataBuffer() + GetEcDataSize()) == ec);
}

// The same EC split on the fixture's plain 1 MiB flash, where the data after the EC part is the
// whole ROM.
TEST_F(UpdateBodyTest, AnEcPartBeforeTheRomGoesWithEcb) {
  const Bytes ec = Pattern(0x10000, 0xEC);
  WriteImage("BIOS.BIN", Join(ec, newImage));
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-ecb"}));

  EXPECT_TRUE(Flash() == newImage);
  ASSERT_EQ(GetEcDataSize(), ec.size());
  EXPECT_TRUE(Bytes(GetEcDataBuffer(), GetEcDataBuffer() + GetEcDataSize()) == ec);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
}

// One file layout that must be refused, on either the plain flash or the described flash.
struct SizeCase {
  const char *name;
  bool described;      // the 2 MiB flash with a descriptor
  size_t ecSize;       // bytes in front of the data
  size_t dataSize;
  std::vector<std::u16string> options;
  const char *message;  // nullptr: refused without one
};
void PrintTo(const SizeCase &c, std::ostream *out) { *out << c.name; }

// In EcPartWithoutEcb, 10000h + 100000h bytes is not the ROM size, and the message reports the
// extra 64K; in LargerThanTheBiosRegion, a 4K EC part on a "-bios" file is reported against the 2
// MiB ROM size.
const SizeCase kSizeCases[] = {
    {"SmallerThanTheRom", false, 0, 0x80000, {}, "Error: Size not match!\r\n ROM Size = 0x100000\r\n File Size = 0x80000\r\n"},
    {"EcPartWithoutEcb", false, 0x10000, kRomSize, {},
     "Error: Size not match!\r\n ROM Size = 0x100000\r\n File (with EC) Size = 64K\r\n"},
    {"EcbWithoutEcPart", false, 0, kRomSize, {u"-ecb"},
     "Error: Size not match!\r\n ROM Size = 0x100000\r\n File (with EC) Size = 0K\r\n"},
    {"EcPartAboveTwoMegabytes", false, 0x201000, kRomSize, {u"-ecb"}, nullptr},
    {"SmallerThanTheBiosRegion", true, 0, 0x80000, {u"-bios"},
     "Warning:\r\nNew BIOS region (00080000h) does not match with current (00100000h)\r\n"},
    {"LargerThanTheBiosRegion", true, 0x1000, kBiosRegionSize, {u"-bios"},
     "Error: Size not match!\r\n ROM Size = 0x200000\r\n File (with EC) Size = 4K\r\n"},
    {"SmallerThanTheMeRegion", true, 0, 0x80000, {u"-me"},
     "Warning:\r\nNew ME region (00080000h) does not match with current (000F0000h)\r\n"},
    {"MeRegionImageTooLarge", true, 0, 0x100000, {u"-me"},
     "Warning:\r\nNew ME region (00100000h) does not match with current (000F0000h)\r\n"},
};

class SizeRefusal : public UpdateBodyTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeRefusal, NothingIsWritten) {
  const SizeCase &c = GetParam();
  // The described cases use the same layout as DescribedFlash, built here because this fixture
  // derives from the plain one.
  if (c.described) {
    board.flash.size = kDescribedRomSize;
    board.flash.wholeRomMap = sim::DefaultWholeRomMap(kDescribedRomSize);
    board.flash.descriptorMap = sim::DescriptorLayout(kDescribedRomSize);
    board.flash.contents = Pattern(kDescribedRomSize, 0x23);
  }
  // When ecSize is 0 the EC part is empty, and the file is only the data.
  WriteImage("BIOS.BIN", Join(Pattern(c.ecSize, 0xEC), WithBvdt(Pattern(c.dataSize, 0x99))));
  Start();
  std::vector<std::u16string> arguments = {u"BIOS.BIN"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  EXPECT_FALSE(Run(arguments));

  if (c.message != nullptr) EXPECT_TRUE(Contains(c.message)) << Console();
  else EXPECT_FALSE(Contains("Size not match")) << Console();
  EXPECT_EQ(CountTaken(0x15), 0u);
  // board.flash.contents is the flash before the run, for either layout.
  EXPECT_TRUE(Flash() == board.flash.contents);
  // The begin report is sent but no end report follows, since no block was written.
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}})) << "announced, never written";
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Table, SizeRefusal, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

}  // namespace
}  // namespace update_body_test
