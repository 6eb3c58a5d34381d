// CheckAndSetMultiSkuPackage against a simulated board: the image for the
// board's model name (ZENTI 11h) replaces the capsule.
#include <gtest/gtest.h>

#include <string>

#include "base/memory_helpers.h"
#include "firmware/images/multi_sku_capsule.h"
#include "firmware_channel/channel_fixture.h"
#include "image_builders/multi_sku_capsule.h"
#include "image_builders/rom_image.h"

namespace image_formats_test {
namespace {

using image_builders::MultiSkuCapsuleBuilder;
using image_builders::RomImageBuilder;

// A 0x600-byte BIOS image whose BVDT names the given model.
Bytes PackageRom(const std::string &model) {
  return RomImageBuilder(0x600).bvdt({.version = "1.0", .modelName = model}).build();
}

class MultiSkuPackage : public ChannelTest {
 protected:
  // The file as the configuration loading holds it: a tracked allocation.
  void Hold(const Bytes &file) {
    // The buffer comes from AllocateZeroMemory, so CheckAndSetMultiSkuPackage can put a new
    // allocation in its place, as it would with a loaded file.
    image = static_cast<UINT8 *>(AllocateZeroMemory(static_cast<UINT32>(file.size())));
    ASSERT_NE(image, nullptr);
    std::copy(file.begin(), file.end(), image);
    size = static_cast<UINT32>(file.size());
  }
  // Frees whatever image points to once the test ends: either the original buffer or the one the
  // call put in its place.
  void TearDown() override { FreeMemory(&image); }

  UINT8 *image = nullptr;
  UINT32 size = 0;
};

TEST_F(MultiSkuPackage, TakesTheImageOfTheBoardsModel) {
  board.identity.modelName = u"TRV-15";
  Open();
  MultiSkuCapsuleBuilder capsule;
  // The lower-case "trv-15" must not match, so the third entry is the one expected.
  capsule.image(PackageRom("TRV-14")).image(PackageRom("trv-15")).image(PackageRom("TRV-15"));
  Hold(capsule.build());
  // Kept so the test can tell whether the call replaced the buffer.
  UINT8 *const held = image;
  CheckAndSetMultiSkuPackage(&image, &size);
  ASSERT_NE(image, held);
  // The new buffer holds only the matched image, not the capsule around it.
  EXPECT_EQ(Bytes(image, image + size), PackageRom("TRV-15"));
  EXPECT_TRUE(ConsoleHas("There are [3] BIOS images in multi-SKU capsule"));
  EXPECT_TRUE(ConsoleHas("Get matched BIOS in mult-SKU capsule"));
}

TEST_F(MultiSkuPackage, LeavesTheImageWithoutAMatch) {
  board.identity.modelName = u"TRV-15";
  Open();
  // The first entry has no BVDT and the second names another model, so nothing matches and the
  // buffer must stay as it is.
  const Bytes file = MultiSkuCapsuleBuilder().image(Bytes(0x100, 0xFF)).image(PackageRom("TRV-14")).build();
  Hold(file);
  UINT8 *const held = image;
  CheckAndSetMultiSkuPackage(&image, &size);
  EXPECT_EQ(image, held);
  EXPECT_EQ(Bytes(image, image + size), file);
  EXPECT_TRUE(ConsoleHas("Get model name in capsule failed."));
}

TEST_F(MultiSkuPackage, LeavesAPlainImageAndAsksNothing) {
  Open();
  const Bytes rom = PackageRom("TRV Simulated 14");
  Hold(rom);
  // A buffer without the multi-SKU signature must not query the board, so the handler's call count
  // must not change.
  const size_t calls = handler().Calls().size();
  CheckAndSetMultiSkuPackage(&image, &size);
  EXPECT_EQ(Bytes(image, image + size), rom);
  EXPECT_TRUE(ConsoleHas("Signature $MULTISC not find"));
  EXPECT_EQ(handler().Calls().size(), calls);
}

TEST_F(MultiSkuPackage, LeavesTheImageWhenTheBoardCannotBeAsked) {
  Open();
  // Every 0x11 request now gets status 0x01, so the board's model name can't be read and the
  // capsule stays as loaded.
  handler().SetStanding(0x11, sim::ScriptStep::Status(0x01));
  const Bytes file = MultiSkuCapsuleBuilder().image(PackageRom("TRV Simulated 14")).build();
  Hold(file);
  CheckAndSetMultiSkuPackage(&image, &size);
  EXPECT_EQ(Bytes(image, image + size), file);
  EXPECT_TRUE(ConsoleHas("Can not get on-board platform information"));
}

}  // namespace
}  // namespace image_formats_test
