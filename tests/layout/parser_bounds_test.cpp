// The decoders of firmware answers on inputs that fill their records to the
// last byte, with no end mark, each in a heap block of exactly its size: a
// read past the record fails under AddressSanitizer.
#include <cstring>
#include <memory>

#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "layout_fixture.h"

namespace {

template <typename T>
std::unique_ptr<T> Exact() {
  return std::make_unique<T>();
}

TEST_F(LayoutTest, FlashPartDecodeStaysInsideItsRecords) {
  auto info = Exact<FlashPartInfo>();
  auto blocks = Exact<FlashPartBlockInfo>();
  std::memset(info.get(), 'A', sizeof(FlashPartInfo));  // names without a terminator
  info->SizeIndex = 0xFF;
  info->SizeSpecified = FLASH_PART_BLOCK_ENTRIES * 0x1000;
  for (FlashPartBlockEntry &entry : blocks->Entries) entry = {0x10, 1};
  std::memset(blocks->Reserved, 0x10, sizeof(blocks->Reserved));  // no end after the last entry
  EXPECT_TRUE(Process13hOutputData(info.get(), blocks.get()));
  EXPECT_EQ(GetBlockTableRowCount(), FLASH_PART_BLOCK_ENTRIES);
  EXPECT_TRUE(ConsoleHas("         Vendor | " + std::string(31, 'A') + "\r\n"));
  EXPECT_TRUE(ConsoleHas("           Type | " + std::string(32, 'A') + "\r\n"));
}

TEST_F(LayoutTest, DescriptorMapParseStaysInsideSixteenEntries) {
  auto map = std::make_unique<ExternalRegionEntry[]>(MAX_EXTERNAL_REGIONS);
  for (UINT32 i = 0; i < MAX_EXTERNAL_REGIONS; ++i) map[i] = {EXT_REGION_GBE, 0x1000 * i, 0x1000, 0};
  map[MAX_EXTERNAL_REGIONS - 1].Type = EXT_REGION_IGNITION_ME;
  UINT32 count = 0;
  ExternalRegionSummary summary = {};
  ParseExternalRegionMap(map.get(), &count, &summary);
  EXPECT_EQ(count, MAX_EXTERNAL_REGIONS);
  EXPECT_EQ(UINT32{summary.IgnitionMe.Offset}, 0xF000u);
  ExternalRegionSlot slot;
  EXPECT_FALSE(FindExternalRegion(map.get(), 0x100, EXT_REGION_BIOS, &slot));
  EXPECT_FALSE(FindExternalRegion(nullptr, 1, EXT_REGION_BIOS, &slot));
}

}  // namespace
