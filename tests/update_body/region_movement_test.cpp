// Region movement: the board's private and protection regions carried from
// the flash into the new image's regions of the same type, and the layouts
// that are refused before any block is written.
#include "image_builders/rom_image.h"
#include "update_fixture.h"

namespace update_body_test {
namespace {

using image_builders::RegionItem;

constexpr uint8_t kPrivate = 0xFE;
constexpr uint8_t kOemNvs = 0x10;

class RegionMovement : public UpdateBodyTest {
 protected:
  // The new image carries its region map at offset 100h.
  Bytes ImageWithMap(const std::vector<RegionItem> &items) {
    Bytes image = newImage;
    const Bytes map = image_builders::encodeRegionMap(items);
    std::copy(map.begin(), map.end(), image.begin() + 0x100);
    return image;
  }
  // Size bytes of the old flash from a physical address laid at another.
  static void Carry(Bytes &image, const Bytes &flash, uint32_t from, uint32_t to, uint32_t size) {
    std::copy_n(flash.begin() + (from - kRomBase), size, image.begin() + (to - kRomBase));
  }
  // The calls after the opening and the two platform probes that follow it;
  // 1Bh among them is the firmware's check of the image, asked because this
  // board's firmware turns the model check off.
  std::vector<TakenCall> BodyCalls() {
    const std::vector<TakenCall> all = TakenAroundRomAccess();
    const size_t probe = RunOpening().size();
    EXPECT_EQ(all.at(probe), Call(0x48)) << "the secure-flash probe";
    EXPECT_EQ(all.at(probe + 1), Call(0x4C)) << "the OEM secure-flash probe";
    return std::vector<TakenCall>(all.begin() + static_cast<long>(probe + 2), all.end());
  }
};

TEST_F(RegionMovement, APrivateRegionIsCarriedIntoTheImagesRegionsInOrder) {
  board.flash.privateRegions = {{kRomBase + 0x20000, 0x10000}};
  const Bytes image = ImageWithMap({{kPrivate, kRomBase + 0x40000, 0x8000}, {kPrivate, kRomBase + 0x80000, 0x8000}});
  WriteImage("BIOS.BIN", image);
  WriteFile("platform.ini", "[Others]\nEnablePrivateRegionMovement=1\n");
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN"}));

  Bytes expected = image;
  Carry(expected, oldFlash, kRomBase + 0x20000, kRomBase + 0x40000, 0x8000);
  Carry(expected, oldFlash, kRomBase + 0x28000, kRomBase + 0x80000, 0x8000);
  EXPECT_TRUE(Flash() == expected);
  EXPECT_EQ(BodyCalls(), (std::vector<TakenCall>{Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B), Hook(0x02), Hook(0x09), Hook(0x03), Hook(0x0A),
                                                 Call(0x1A), Hook(0x00), Call(0x16)}));
}

TEST_F(RegionMovement, ProtectionRegionsFillTheImagesRegionFromItsStart) {
  board.flash.protectRegions = {{kOemNvs, kRomBase + 0x30000, 0x4000}, {kOemNvs, kRomBase + 0x50000, 0x4000}};
  const Bytes image = ImageWithMap({{kOemNvs, kRomBase + 0xC0000, 0xA000}, {kPrivate, kRomBase + 0x90000, 0x1000}});
  WriteImage("BIOS.BIN", image);
  WriteFile("platform.ini", "[Others]\nEnableProtectionRegionMovement=1\n");
  Start();
  EXPECT_TRUE(Run({u"BIOS.BIN", u"-fn"}));  // the OEM NVS blocks may be written

  Bytes expected = image;
  Carry(expected, oldFlash, kRomBase + 0x30000, kRomBase + 0xC0000, 0x4000);
  Carry(expected, oldFlash, kRomBase + 0x50000, kRomBase + 0xC4000, 0x4000);
  // The last 8 KiB of the new region keep the image's bytes; the private
  // region does not move with the protection switch alone.
  EXPECT_TRUE(Flash() == expected);
}

struct MoveRefusalCase {
  const char *name;
  std::vector<sim::PrivateRegion> boardPrivate;
  std::vector<RegionItem> imageMap;
  const char *message;
  std::vector<TakenCall> calls;  // of the body, up to EndProgram
  std::vector<sim::ProtectRegion> boardProtect = {};
  const char *settings = "[Others]\nEnablePrivateRegionMovement=1\n";
};
void PrintTo(const MoveRefusalCase &c, std::ostream *out) { *out << c.name; }

const MoveRefusalCase kMoveRefusals[] = {
    {"RegionTooSmall",
     {{kRomBase + 0x20000, 0x10000}},
     {{kPrivate, kRomBase + 0x40000, 0x8000}},
     "Platform private region size = 0x00010000\r\nBVDT private region size = 0x00008000\r\nSize not enough\r\n",
     {Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B), Hook(0x02), Hook(0x09), Hook(0x05), Hook(0x06)}},
    {"ProtectionRegionTooSmall",
     {},
     {{kOemNvs, kRomBase + 0xC0000, 0x4000}, {kOemNvs, kRomBase + 0xD0000, 0x2000}},
     "Platform protect region (type 0x10) size = 0x00008000\r\nBVDT protect region (type 0x10) size = 0x00006000\r\n"
     "Size not enough\r\n",
     {Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B), Hook(0x02), Hook(0x09), Hook(0x05), Hook(0x06)},
     {{kOemNvs, kRomBase + 0x30000, 0x4000}, {kOemNvs, kRomBase + 0x50000, 0x4000}},
     "[Others]\nEnableProtectionRegionMovement=1\n"},
    {"RegionInLowMemory",
     {{kRomBase + 0x20000, 0x1000}},
     {{kPrivate, 0x00080000, 0x1000}},
     "Error: BVDT region (type 0xFE) at 0x00080000, size 0x1000, lies outside the ROM.\r\n",
     {Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B)}},
    {"RegionAcrossTheRomBase",
     {{kRomBase + 0x20000, 0x1000}},
     {{kPrivate, kRomBase - 0x1000, 0x2000}},
     "Error: BVDT region (type 0xFE) at 0xFFEFF000, size 0x2000, lies outside the ROM.\r\n",
     {Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B)}},
};

class MovementRefusal : public RegionMovement, public ::testing::WithParamInterface<MoveRefusalCase> {};

TEST_P(MovementRefusal, NothingIsWritten) {
  const MoveRefusalCase &c = GetParam();
  board.flash.privateRegions = c.boardPrivate;
  board.flash.protectRegions = c.boardProtect;
  WriteImage("BIOS.BIN", ImageWithMap(c.imageMap));
  WriteFile("platform.ini", c.settings);
  Start();
  fe.Keys().PushText(u" ");
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_TRUE(Contains(c.message)) << Console();
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(BodyCalls(), Then(c.calls, {Hook(0x00), Call(0x16)}));
}

INSTANTIATE_TEST_SUITE_P(Table, MovementRefusal, ::testing::ValuesIn(kMoveRefusals),
                         [](const ::testing::TestParamInfo<MoveRefusalCase> &info) { return info.param.name; });

TEST_F(RegionMovement, AFailedReadEndsTheMovementAfterItsHookPoint) {
  board.flash.privateRegions = {{kRomBase + 0x20000, 0x2000}};
  board.flash.faults.readStatuses[kRomBase + 0x21000] = std::deque<uint8_t>(64, 0x03);
  WriteImage("BIOS.BIN", ImageWithMap({{kPrivate, kRomBase + 0x40000, 0x2000}}));
  WriteFile("platform.ini", "[Others]\nEnablePrivateRegionMovement=1\n");
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(BodyCalls(), (std::vector<TakenCall>{Call(0x4D), Call(0x1A), Call(0x41), Call(0x1B), Hook(0x02), Hook(0x09), Hook(0x00), Call(0x16)}));
}

TEST_F(RegionMovement, AnImageWithoutARegionMapIsRefused) {
  WriteImage("BIOS.BIN", newImage);
  WriteFile("platform.ini", "[Others]\nEnablePrivateRegionMovement=1\n");
  Start();
  fe.Keys().PushText(u" ");
  EXPECT_FALSE(Run({u"BIOS.BIN"}));

  EXPECT_TRUE(Contains("Error: Get BVDT ROM map failed\r\n"));
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(BodyCalls(), (std::vector<TakenCall>{Call(0x4D), Call(0x1A), Call(0x41), Hook(0x05), Hook(0x06), Hook(0x00), Call(0x16)}));
}

}  // namespace
}  // namespace update_body_test
