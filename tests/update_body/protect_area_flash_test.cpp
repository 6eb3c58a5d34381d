// "-pbi:Type": the file written into the first protection region of that
// type and nowhere else, and the checks that refuse it before any write.
#include <gmock/gmock.h>

#include "firmware/update/protect_area_flash.h"
#include "update_fixture.h"

namespace update_body_test {
namespace {

using ::testing::HasSubstr;

constexpr uint32_t kRegion = 0x40000;  // offset of the type 10h region (64 KiB)
// Offset of a 2000h-byte region of type 09h, which platform.ini names as the erase type; the
// expected image checks that it keeps its old bytes.
constexpr uint32_t kEraseRegion = 0x80000;

class ProtectAreaFlash : public UpdateBodyTest {
 protected:
  ProtectAreaFlash() {
    // Two type 10h regions: the 64 KiB one at 40000h comes first and is the one written, while the
    // 4 KiB one at C0000h must stay as it was.
    board.flash.protectRegions = {{0x10, kRomBase + kRegion, 0x10000}, {0x10, kRomBase + 0xC0000, 0x1000}};
    // A [PreFlash] erase type with a region: a protect-area flash never erases it.
    board.flash.wholeRomMap.push_back({0x09, kRomBase + kEraseRegion, 0x2000});
    WriteFile("platform.ini", "[PreFlash]\nEraseDataType=9\n");
  }
};

TEST_F(ProtectAreaFlash, WritesOnlyTheFirstRegionOfTheTypeWithZerosPastTheFile) {
  const Bytes profile = Pattern(0x1000, 0x55);
  WriteImage("PROFILE.BIN", profile);
  Start();
  EXPECT_TRUE(Run({u"PROFILE.BIN", u"-pbi:10"}));

  Bytes expected = oldFlash;
  std::copy(profile.begin(), profile.end(), expected.begin() + kRegion);
  // The 4 KiB file fills the start of the region, and the remaining F000h bytes, 41000h up to
  // 50000h, are cleared to zero.
  std::fill(expected.begin() + kRegion + 0x1000, expected.begin() + kRegion + 0x10000, 0);
  EXPECT_TRUE(Flash() == expected) << "every block outside the region as it was, no erase";
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  ASSERT_EQ(live().completions.size(), 1u);
  // Completion status 2 marks a partial flash.
  EXPECT_EQ(live().completions[0].status, 2);  // Flash Partial
}

// One refused "-pbi:" run: the board's vendor ID, the option, the file contents and the console
// text expected.
struct RefusalCase {
  const char *name;
  uint16_t vendor;
  const char *option;
  Bytes file;
  const char *text;
};
void PrintTo(const RefusalCase &c, std::ostream *out) { *out << c.name; }

// A profile firmware volume: header length 72 at 48, checksum at 50, the GUID at 16.
Bytes ProfileVolume(bool rightChecksum) {
  // A 256-byte volume whose header is the first 72 bytes.
  Bytes fv(0x100, 0);
  const uint8_t guid[16] = {0xD9, 0x54, 0x93, 0x7A, 0x68, 0x04, 0x4A, 0x44,
                            0x81, 0xCE, 0x0B, 0xF6, 0x17, 0xD8, 0x90, 0xDF};
  // The 16 GUID bytes are copied to offset 16.
  std::copy(std::begin(guid), std::end(guid), fv.begin() + 16);
  fv[48] = 72;
  uint16_t sum = 0;
  // The first 72 bytes are summed as 36 little-endian 16-bit words while the checksum bytes are
  // still zero.
  for (size_t at = 0; at < 72; at += 2) sum = static_cast<uint16_t>(sum + (fv[at] | fv[at + 1] << 8));
  // 10000h - sum makes the header words add to zero modulo 10000h (when sum is 0 the cast gives
  // 0); adding 1 leaves the total at 1, so the check fails.
  const uint16_t checksum = static_cast<uint16_t>(0x10000 - sum + (rightChecksum ? 0 : 1));
  fv[50] = static_cast<uint8_t>(checksum);
  fv[51] = static_cast<uint8_t>(checksum >> 8);
  return fv;
}

// In TypeNotInTheMap, type 33h has no region, so its size is 0 and any file is too large; in
// FileLargerThanTheRegion, 11000h bytes exceed the 10000h region.
const RefusalCase kRefusals[] = {
    {"TypeNotInTheMap", 0x7A84, "-pbi:33", Pattern(0x1000, 1),
     "Size of Profile binary (0x1000) is larger than region size (0x0)!"},
    {"FileLargerThanTheRegion", 0x7A84, "-pbi:10", Pattern(0x11000, 1),
     "Size of Profile binary (0x11000) is larger than region size (0x10000)!"},
    {"ProfileWithoutTheGuid", 0x7A51, "-pbi:A", Pattern(0x100, 1),
     "System BIOS is not PelmorVek and Profile region cannot be updated!"},
    {"ProfileWithAWrongChecksum", 0x7A51, "-pbi:A", ProfileVolume(false), "Error: Wrong checksum!"},
};

class ProtectAreaRefusal : public ProtectAreaFlash, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProtectAreaRefusal, WritesNothing) {
  const RefusalCase &c = GetParam();
  board.identity.vendorId = c.vendor;
  // A 4 KiB type 0Ah region is added so the "-pbi:A" cases have a target and are refused only by
  // the content checks.
  board.flash.protectRegions.push_back({0x0A, kRomBase + 0xD0000, 0x1000});
  WriteImage("PROFILE.BIN", c.file);
  Start();
  // The narrow option text is widened character by character, which holds for ASCII.
  EXPECT_FALSE(Run({u"PROFILE.BIN", std::u16string(c.option, c.option + strlen(c.option))}));
  EXPECT_THAT(Console(), HasSubstr(c.text));
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_TRUE(Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Checks, ProtectAreaRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FvChecksum, MakesTheHeaderWordsSumToZero) {
  const Bytes fv = ProfileVolume(true);
  // The checksum function is expected to return the same value that ProfileVolume stored at bytes
  // 50 and 51.
  EXPECT_EQ(CalculateFvChecksum(fv.data(), static_cast<uint32_t>(fv.size())), fv[50] | fv[51] << 8);
}

}  // namespace
}  // namespace update_body_test
