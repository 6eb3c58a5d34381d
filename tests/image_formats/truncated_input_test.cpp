// Every reader over every prefix of a valid input, each in a heap block of
// exactly that size: AddressSanitizer fails the test on any read past it.
#include <gtest/gtest.h>

#include <memory>

#include "firmware/images/bvdt_info.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/images/capsule_slot_search.h"
#include "firmware/images/multi_sku_capsule.h"
#include "firmware/images/secure_capsule.h"
#include "format_fixture.h"
#include "image_builders/multi_sku_capsule.h"
#include "image_builders/rom_image.h"
#include "image_builders/secure_capsule.h"

namespace image_formats_test {
namespace {

using namespace image_builders;

// Runs check on every prefix length from 0 up to the full size, each in its own exact-size copy; a
// 0x400-byte input gives 0x401 runs.
template <typename Check>
void ForEveryPrefix(const Bytes &input, Check check) {
  for (std::size_t length = 0; length <= input.size(); ++length) {
    auto copy = ExactCopy(input, length);
    check(copy.get(), static_cast<UINT32>(length));
    // Stops at the first failing prefix and names its length, rather than repeating the same
    // failure for every longer prefix.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "at prefix length " << length;
      return;
    }
  }
}

TEST_F(LoadedDriver, BvdtReadersOnEveryPrefix) {
  const Bytes rom = romImageWithEveryTable("TRV-14");
  auto info = std::make_unique<BvdtInfo>();
  ForEveryPrefix(rom, [&](const UINT8 *image, UINT32 size) {
    const bool found = GetBvdtInfoFromBuffer(image, size, info.get());
    // The test expects the BVDT read to succeed on every prefix of 5 bytes or more and to fail on
    // shorter ones.
    EXPECT_EQ(found, size >= 5);
    // Only the full image is checked for content: its second model name is "TRV-99".
    if (found && size == rom.size()) EXPECT_STREQ(info->ModelNames[1], "TRV-99");
    LoadBvdtRegionMap(image, size);
    const BvdtRegionMap *map = nullptr;
    UINT32 count = 0;
    GetBvdtRegionMap(&map, &count);
    // Whatever prefix was loaded, the region map must never report more than 2 entries.
    EXPECT_LE(count, 2u);
  });
  // The last run loaded the full image, after which the map counts as loaded.
  EXPECT_EQ(IsBvdtRegionMapLoaded(), 1);
}

TEST_F(LoadedDriver, SecureCapsuleCheckOnEveryPrefix) {
  const Bytes capsule = SecureCapsuleBuilder()
                            .withDriver(Bytes(16, 0x90))
                            .ini("[A]\r\nB=1\r\n")
                            .bios(Bytes(40, 0xB1))
                            .ec(Bytes(20, 0xEC))
                            .me(Bytes(30, 0x4E))
                            .deviceFw(Bytes(10, 0xDF))
                            .build();
  ForEveryPrefix(capsule, [&](const UINT8 *buffer, UINT32 size) {
    // Cleared on every run, since a check keeps values found by earlier checks and a pointer from
    // a longer prefix would outlive its copy.
    gSecureCapsuleInfo = {};
    IsSecureImageCheck(buffer, size);
    const SecureCapsuleInfo &info = gSecureCapsuleInfo;
    // Any data pointer the check keeps must end inside this prefix.
    if (info.BiosData != nullptr) EXPECT_LE(info.BiosData + info.BiosSize, buffer + size);
    if (info.DeviceFwData != nullptr) EXPECT_LE(info.DeviceFwData + info.DeviceFwSize, buffer + size);
    // Each slot kind that is found directly must also fit inside the prefix.
    for (std::size_t id = 0; id < kImageSlotCount; ++id) {
      CapsuleSlot slot{};
      if (FindCapsuleSlot(buffer, size, static_cast<ImageSlotId>(id), &slot) == CapsuleSlotState::Present)
        EXPECT_LE(slot.Data + slot.DataSize, buffer + size);
    }
  });
}

TEST_F(LoadedDriver, MultiSkuChoiceOnEveryPrefix) {
  MultiSkuCapsuleBuilder skus;
  skus.leadingBytes(8).image(romImageWithEveryTable("TRV-14")).image(romImageWithEveryTable("TRV-15"));
  const Bytes file = skus.build();
  ForEveryPrefix(file, [&](const UINT8 *buffer, UINT32 size) {
    UINT32 offset = 0, length = 0;
    // On a prefix the search may fail, but whenever it succeeds it must pick the second image and
    // stay within the bytes given.
    if (FindMultiSkuImageForModel(buffer, size, u"TRV-15", &offset, &length)) {
      EXPECT_EQ(offset, skus.imageOffset(1));
      EXPECT_LE(static_cast<std::size_t>(offset) + length, size);
    }
  });
}

}  // namespace
}  // namespace image_formats_test
