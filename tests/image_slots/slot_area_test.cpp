/*
 * Tests SlotArea, which lays out one slot per table entry in table order, and scanSlotArea, which
 * finds those slots again in raw bytes. As the assertions read it, each slot is a 16-byte
 * signature, a u32 SlotLength at +16 equal to 8 plus its room, a u32 DataSize at +20, then the
 * data padded with zeros to fill the room, then 8 zero bytes. Tests configure a builder through
 * chained setters and then call build. They check the bytes directly, or match scan results
 * against builder.offsetOf.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "image_slots/slot_area.h"

namespace image_slots {
namespace {

// Reads a u32 in host byte order through memcpy, so offsets such as at + 16 need no alignment.
std::uint32_t u32At(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::string textAt(const Bytes& bytes, std::size_t offset, std::size_t size) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

bool zerosAt(const Bytes& bytes, std::size_t offset, std::size_t size) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size), [](std::uint8_t b) { return b == 0; });
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

bool contains(const Bytes& haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(SlotArea, EmptySlotsLieThirtyTwoBytesApartInTableOrder) {
  const Bytes area = SlotArea().build();
  ASSERT_EQ(area.size(), kSlotCount * 32);
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    SCOPED_TRACE(kSlots[i].signature);
    const std::size_t at = i * 32;
    EXPECT_EQ(textAt(area, at, 16), kSlots[i].signature);
    EXPECT_EQ(u32At(area, at + 16), 8u) << "SlotLength";
    EXPECT_EQ(u32At(area, at + 20), 0u) << "DataSize";
    EXPECT_TRUE(zerosAt(area, at + 24, 8));
  }
}

TEST(SlotArea, SlotWithDataCarriesItsRoomAndIsFollowedByZeros) {
  SlotArea builder;
  builder.setData(SlotId::Ini, bytesOf("abc")).setRoom(SlotId::Ini, 16);
  builder.setData(SlotId::Ec, bytesOf("12345"));  // room defaults to the data's size
  const Bytes area = builder.build();

  ASSERT_EQ(builder.offsetOf(SlotId::Ini), 32u);
  EXPECT_EQ(textAt(area, 32, 16), "$_TREVOK_INI_IMG");
  EXPECT_EQ(u32At(area, 48), 8u + 16u);
  EXPECT_EQ(u32At(area, 52), 3u);
  EXPECT_EQ(textAt(area, 56, 3), "abc");
  // These are the 13 unused bytes of the 16-byte room plus the 8 trailing zeros: 56 + 3 + 21 = 80,
  // which is where Ec begins.
  EXPECT_TRUE(zerosAt(area, 59, 13 + 8));

  // Ini starts at 32, after Bios, and spans 24 header bytes, 16 bytes of room and 8 trailing
  // zeros.
  const std::size_t ec = 32 + 24 + 16 + 8;
  ASSERT_EQ(builder.offsetOf(SlotId::Ec), ec);
  EXPECT_EQ(textAt(area, ec, 16), "$_TREVOK_EC_IMG_");
  EXPECT_EQ(u32At(area, ec + 16), 8u + 5u);
  EXPECT_EQ(u32At(area, ec + 20), 5u);
  EXPECT_EQ(textAt(area, ec + 24, 5), "12345");
  EXPECT_TRUE(zerosAt(area, ec + 29, 8));
  EXPECT_EQ(textAt(area, ec + 37, 16), "$_TREVOK_ISH_IMG");
  // Ec sits at index 2 of the 15 table entries, so 12 empty 32-byte slots follow it.
  EXPECT_EQ(area.size(), ec + 37 + 12 * 32);
}

TEST(SlotArea, OmittedSlotLeavesNoTrace) {
  SlotArea builder;
  builder.omit(SlotId::Ini);
  const Bytes area = builder.build();
  EXPECT_EQ(area.size(), 14u * 32);
  EXPECT_FALSE(builder.offsetOf(SlotId::Ini).has_value());
  EXPECT_FALSE(contains(area, "$_TREVOK_INI_IMG"));
  EXPECT_EQ(textAt(area, 32, 16), "$_TREVOK_EC_IMG_");
  EXPECT_EQ(builder.offsetOf(SlotId::Ec), 32u);
}

TEST(SlotArea, RoomSmallerThanDataIsRefused) {
  SlotArea builder;
  builder.setData(SlotId::Bios, Bytes(10, 0xAA)).setRoom(SlotId::Bios, 9);
  EXPECT_THROW(builder.build(), std::invalid_argument);
  // A signature shorter than 16 bytes is refused as well, not only a room smaller than its data.
  EXPECT_THROW(encodeSlot("short", {}), std::invalid_argument);
}

TEST(SlotArea, ScanFindsKnownSlotsAcrossFillerAndUnknownSlots) {
  SlotArea builder;
  const Bytes filler(5, 0xFF);
  builder.insertBefore(SlotId::Ec, filler);
  builder.insertBefore(SlotId::Ish, encodeSlot("$_TREVOK_BIOSCER", {}));
  // Nine bytes of a signature prefix lie in the gap, and the scan must still find Pdt right after
  // them.
  builder.insertBefore(SlotId::Pdt, bytesOf("$_TREVOK_"));  // a cut signature
  builder.setData(SlotId::Bios, Bytes(3, 0x11));
  builder.append(filler);
  const Bytes area = builder.build();

  const std::vector<FoundSlot> found = scanSlotArea(area);
  ASSERT_EQ(found.size(), kSlotCount);
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    SCOPED_TRACE(kSlots[i].signature);
    EXPECT_EQ(found[i].id, kSlots[i].id);
    // The scanned offsets must equal the builder's, even though the filler and the extra slots
    // shift every later slot.
    EXPECT_EQ(found[i].offset, builder.offsetOf(kSlots[i].id));
  }
  // Bios is kSlots[0], so it is the first slot found and carries the 3 data bytes.
  EXPECT_EQ(found[0].dataSize, 3u);
}

TEST(SlotArea, ScanDoesNotLookInsideSlotData) {
  SlotArea builder;
  // The Me signature sits inside Ec's data, which the scan steps over by the slot's length, so Me
  // is not found.
  builder.omit(SlotId::Me).setData(SlotId::Ec, encodeSlot("$_TREVOK_ME_IMG_", bytesOf("inner")));
  const std::vector<FoundSlot> found = scanSlotArea(builder.build());
  EXPECT_EQ(found.size(), kSlotCount - 1);
  EXPECT_TRUE(std::none_of(found.begin(), found.end(), [](const FoundSlot& s) { return s.id == SlotId::Me; }));
}

TEST(SlotArea, ScanPassesOverSlotsThatRunPastTheEnd) {
  SlotArea builder;
  builder.setDataSizeField(SlotId::DeviceFw, 9);  // 8 bytes follow its header
  std::vector<FoundSlot> found = scanSlotArea(builder.build());
  // DeviceFw is the last slot, so 9 data bytes would run past the area's end; the scan drops it
  // and PfatCert becomes the last slot found.
  ASSERT_EQ(found.size(), kSlotCount - 1);
  EXPECT_EQ(found.back().id, SlotId::PfatCert);

  // A header cut short after its signature.
  Bytes cut = SlotArea().build();
  // Keeps 20 bytes of the last slot, its signature and SlotLength, so the header lacks its
  // DataSize field.
  cut.resize(cut.size() - 32 + 20);
  found = scanSlotArea(cut);
  EXPECT_EQ(found.size(), kSlotCount - 1);
}

}  // namespace
}  // namespace image_slots
