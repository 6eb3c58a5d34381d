// The physical buffers: page mode, the reserved arrangements, and copies.
#include "channel_fixture.h"

namespace {

// BufferTest claims 0x40 pages here, 0x40000 bytes, which covers the largest area used below,
// 0x30000, and the image buffer placed at kBase + 0x30000 with 0x8000 bytes.
constexpr uint32_t kBase = 0x00800000;  // any page-aligned address the test owns

// Address and size of buffer 1, buffer 2 and the capsule buffer, in the order ExpectLayout's brace
// lists use.
struct Layout {
  uint32_t address1, size1, address2, size2, capsuleAddress, capsuleSize;
};

Layout Current() {
  const SmiPhysicalBuffer &b1 = *GetSmiPhysicalBuffer(SMI_BUFFER_1);
  const SmiPhysicalBuffer &b2 = *GetSmiPhysicalBuffer(SMI_BUFFER_2);
  const SmiPhysicalBuffer &c = *GetSmiPhysicalBuffer(SMI_CAPSULE_BUFFER);
  return {b1.Address, b1.Size, b2.Address, b2.Size, c.Address, c.Size};
}

// Each field is compared on its own so a failure names the address or size that moved.
void ExpectLayout(const Layout &expected) {
  const Layout got = Current();
  EXPECT_EQ(got.address1, expected.address1);
  EXPECT_EQ(got.size1, expected.size1);
  EXPECT_EQ(got.address2, expected.address2);
  EXPECT_EQ(got.size2, expected.size2);
  EXPECT_EQ(got.capsuleAddress, expected.capsuleAddress);
  EXPECT_EQ(got.capsuleSize, expected.capsuleSize);
}

class BufferTest : public ChannelTest {
 protected:
  // Owning the pages at kBase lets copies into a reserved area at kBase land in simulated memory
  // that the tests can read back.
  BufferTest() {
    EFI_PHYSICAL_ADDRESS address = kBase;
    EXPECT_EQ(platform.Memory().AllocatePages(AllocateAddress, EfiBootServicesData, 0x40, &address), EFI_SUCCESS);
  }
  // Sets a reserved area of the given size at kBase, with an optional firmware image buffer, and
  // returns what SetBiosReservedMemory answered.
  BOOLEAN Reserve(uint32_t size, uint32_t imageAddress = 0, uint32_t imageSize = 0) {
    const BiosReservedMemoryInfo info = {kBase, size, imageAddress, imageSize};
    return SetBiosReservedMemory(&info);
  }
};

// taken tells whether the area is accepted; size1 and size2 are the buffer sizes expected when it
// is.
struct SplitCase {
  const char *name;
  uint32_t size;
  bool taken;
  uint32_t size1, size2;
};

class ReservedSplit : public BufferTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ReservedSplit, PutsBuffer2AtTheBaseAndBuffer1AfterIt) {
  const SplitCase &c = GetParam();
  // The page buffers are set up first so that a refused area can be shown to leave them exactly as
  // they were.
  ASSERT_TRUE(AllocateSmiBuffers());
  const Layout pages = Current();
  EXPECT_EQ(Reserve(c.size), c.taken);
  EXPECT_EQ(IsUsingBiosReservedMemory(), c.taken);
  if (!c.taken) {
    ExpectLayout(pages);
    EXPECT_TRUE(ConsoleHas("<=== SetBiosReservedMemory (BIOS reserved size too small)"));
    return;
  }
  // In the table, buffer 2 gets the part of the area beyond 0x10000, capped at 0x10000, and buffer
  // 1 the rest. For 0x14020, buffer 2 is 0x4020 bytes at kBase and buffer 1 is 0x10000 bytes at
  // kBase + 0x4020.
  ExpectLayout({kBase + c.size2, c.size1, kBase, c.size2, 0, 0});
  UINT32 base = 0, total = 0;
  ASSERT_TRUE(GetReservedMemoryArea(&base, &total));
  EXPECT_EQ(base, kBase);
  EXPECT_EQ(total, c.size);
}

// Buffer 2 of a small area must still hold the 16416-byte variable record.
INSTANTIATE_TEST_SUITE_P(Table, ReservedSplit,
                         ::testing::Values(SplitCase{"Size8000h", 0x8000, false, 0, 0},
                                           SplitCase{"Size10000h", 0x10000, false, 0, 0},
                                           SplitCase{"Size1401Fh", 0x1401F, false, 0, 0},
                                           SplitCase{"Size14020h", 0x14020, true, 0x10000, 0x4020},
                                           SplitCase{"Size1FFFFh", 0x1FFFF, true, 0x10000, 0xFFFF},
                                           SplitCase{"Size20000h", 0x20000, true, 0x10000, 0x10000},
                                           SplitCase{"Size30000h", 0x30000, true, 0x20000, 0x10000}),
                         [](const auto &info) { return std::string(info.param.name); });

// 0xFFFF0000 plus 0x20000 passes the 32-bit limit, so the area is refused and no reserved area is
// in use.
TEST_F(BufferTest, AreaReachingPast4GbIsRefused) {
  const BiosReservedMemoryInfo info = {0xFFFF0000, 0x20000, 0, 0};
  EXPECT_FALSE(SetBiosReservedMemory(&info));
  EXPECT_FALSE(IsUsingBiosReservedMemory());
}

TEST_F(BufferTest, CommandArrangementAndRestore) {
  ASSERT_TRUE(Reserve(0x30000));
  // Buffer 2 is cut to exactly 103 bytes at the base with no rounding, and buffer 1 takes the
  // other 0x30000 - 103 = 0x2FF99 bytes right after it.
  ASSERT_TRUE(ArrangeCommandBuffer(SMI_BUFFER_REST, 103));
  ExpectLayout({kBase + 103, 0x2FF99, kBase, 103, 0, 0});
  // Restoring returns the default 0x10000 / 0x20000 split of a 0x30000 area.
  ASSERT_TRUE(RestoreSmiBuffers());
  ExpectLayout({kBase + 0x10000, 0x20000, kBase, 0x10000, 0, 0});
  // Nothing in force: nothing moves.
  ASSERT_TRUE(RestoreSmiBuffers());
  ExpectLayout({kBase + 0x10000, 0x20000, kBase, 0x10000, 0, 0});
}

TEST_F(BufferTest, CommandArrangementLargerThanTheAreaFails) {
  ASSERT_TRUE(Reserve(0x30000));
  // Both requests ask for one byte more than the 0x30000 area; the failures leave the default
  // layout in place.
  EXPECT_FALSE(ArrangeCommandBuffer(SMI_BUFFER_REST, 0x30001));
  EXPECT_FALSE(ArrangeCommandBuffer(0x20000, 0x10001));
  ExpectLayout({kBase + 0x10000, 0x20000, kBase, 0x10000, 0, 0});
}

TEST_F(BufferTest, ImageArrangementGivesTheRestAsImageRoom) {
  ASSERT_TRUE(Reserve(0x30000));
  UINT32 room = 0;
  // 9 rounds up to 32 for buffer 2 and 8200 rounds up to 8224 for buffer 1. The capsule buffer
  // starts at 32 + 8224 = 8256 and gets the rest of the area, which is also the room returned.
  ASSERT_TRUE(ArrangeImageBuffer(8200, 9, &room));
  ExpectLayout({kBase + 32, 8224, kBase, 32, kBase + 8256, 0x30000 - 8256});
  EXPECT_EQ(room, 0x30000u - 8256);
  // The chunked ME transfer swaps buffer 2 and the capsule buffer and back.
  SwapBuffer2WithCapsuleBuffer();
  ExpectLayout({kBase + 32, 8224, kBase + 8256, 0x30000 - 8256, kBase, 32});
  SwapBuffer2WithCapsuleBuffer();
  ASSERT_TRUE(RestoreSmiBuffers());
  ExpectLayout({kBase + 0x10000, 0x20000, kBase, 0x10000, 0, 0});
}

TEST_F(BufferTest, ImageArrangementWithoutRoomFails) {
  ASSERT_TRUE(Reserve(0x20000));
  UINT32 room = 1;
  // The request does not fit with room left for the image.
  EXPECT_FALSE(ArrangeImageBuffer(0x20000 - 64, 40, &room));  // 20 bytes would be left
  EXPECT_FALSE(ArrangeImageBuffer(0x20000, 1, &room));
  // The restore succeeds after failed arrangements and yields the default split of a 0x20000 area.
  ASSERT_TRUE(RestoreSmiBuffers());
  ExpectLayout({kBase + 0x10000, 0x10000, kBase, 0x10000, 0, 0});
}

// When the firmware gives an image buffer, it becomes the capsule buffer with its own size as the
// room, and buffers 1 and 2 keep the default split.
TEST_F(BufferTest, ImageArrangementUsesTheFirmwaresImageBuffer) {
  constexpr uint32_t kImage = kBase + 0x30000;
  ASSERT_TRUE(Reserve(0x20000, kImage, 0x8000));
  UINT32 room = 0;
  ASSERT_TRUE(ArrangeImageBuffer(8200, 9, &room));
  EXPECT_EQ(room, 0x8000u);
  ExpectLayout({kBase + 0x10000, 0x10000, kBase, 0x10000, kImage, 0x8000});
  UINT32 address = 0;
  const Bytes piece(0x8000, 0x5A);
  // A copy into the capsule buffer lands at the firmware's image buffer address.
  ASSERT_TRUE(CopyToPhysicalMemory(SMI_CAPSULE_BUFFER, piece.data(), 0x8000, &address));
  EXPECT_EQ(address, kImage);
  EXPECT_EQ(Memory(kImage, 0x8000), piece);
  ASSERT_TRUE(RestoreSmiBuffers());
  ExpectLayout({kBase + 0x10000, 0x10000, kBase, 0x10000, 0, 0});
}

TEST_F(BufferTest, ImageBufferReachingPast4GbIsNotUsed) {
  // This image buffer reaches past 4 GB, so it is not reported and the arrangement carves the
  // capsule buffer from the area as in the test without an image buffer.
  ASSERT_TRUE(Reserve(0x30000, 0xFFFF8000, 0x10000));
  EXPECT_FALSE(GetFirmwareImageBuffer(nullptr, nullptr));
  UINT32 room = 0;
  ASSERT_TRUE(ArrangeImageBuffer(8200, 9, &room));
  ExpectLayout({kBase + 32, 8224, kBase, 32, kBase + 8256, 0x30000 - 8256});
  EXPECT_EQ(room, 0x30000u - 8256);
}

// In page mode, both arrangements fail and log once each, and the relocation reports success while
// changing nothing.
TEST_F(BufferTest, ArrangementsNeedTheReservedArea) {
  ASSERT_TRUE(AllocateSmiBuffers());
  UINT32 room = 0;
  EXPECT_FALSE(ArrangeCommandBuffer(SMI_BUFFER_REST, 103));
  EXPECT_FALSE(ArrangeImageBuffer(8200, 9, &room));
  EXPECT_EQ(CountInConsole("(Get command buffer info failed)"), 2u);
  EXPECT_TRUE(RelocateSmiBuffers(1, 2, 3));  // page mode: nothing changes
  EXPECT_EQ(GetSmiPhysicalBuffer(SMI_BUFFER_1)->Size, 0x20000u);
}

// Buffer 1 starts at 0x20000 bytes, which is 32 pages. Copying 0x30000 bytes moves it to 48 new
// pages and frees the old 32, so 16 more pages are in use.
TEST_F(BufferTest, PageBufferGrowsWithoutLeakingPages) {
  ASSERT_TRUE(AllocateSmiBuffers());
  const uint64_t before = platform.Memory().PagesInUse();
  const Bytes data(0x30000, 0xA5);
  UINT32 address = 0;
  ASSERT_TRUE(CopyToPhysicalMemory(SMI_BUFFER_1, data.data(), 0x30000, &address));
  EXPECT_EQ(GetSmiPhysicalBuffer(SMI_BUFFER_1)->Pages, 48u);
  EXPECT_EQ(GetSmiPhysicalBuffer(SMI_BUFFER_1)->Size, 0x30000u);
  // The grown buffer lies below 0x10000000.
  EXPECT_LT(address + 0x30000ull, 0x10000000ull);
  EXPECT_EQ(platform.Memory().PagesInUse(), before + 48 - 32);
  EXPECT_EQ(Memory(address, 0x30000), data);
  Bytes back(0x30000);
  EXPECT_TRUE(CopyFromPhysicalMemory(address, 0x30000, back.data()));
  EXPECT_EQ(back, data);
  // The capsule buffer holds nothing until something is copied into it.
  ASSERT_TRUE(CopyToPhysicalMemory(SMI_CAPSULE_BUFFER, data.data(), 0x1001, &address));
  EXPECT_EQ(GetSmiPhysicalBuffer(SMI_CAPSULE_BUFFER)->Pages, 2u);
  EXPECT_EQ(platform.Memory().PagesInUse(), before + 48 - 32 + 2);
}

TEST_F(BufferTest, FailedGrowthLeavesABufferWithRoomForNothing) {
  ASSERT_TRUE(AllocateSmiBuffers());
  const uint64_t before = platform.Memory().PagesInUse();
  // With no page allocation allowed, the growth fails after the old 32 pages were already freed,
  // hence the count below drops by 32.
  platform.Memory().Faults().pageAllocationsLeft = 0;
  const Bytes large(0x30000, 0xA5);
  UINT32 address = 0;
  EXPECT_FALSE(CopyToPhysicalMemory(SMI_BUFFER_1, large.data(), 0x30000, &address));
  EXPECT_TRUE(ConsoleHas("Enlarge memory failed.\r\n"));
  EXPECT_EQ(platform.Memory().PagesInUse(), before - 32);
  // A small record no longer fits a buffer that holds no memory: it is not
  // "copied" to address 0.
  const Bytes small = {1, 2, 3, 4};
  address = 0xFFFFFFFF;
  EXPECT_FALSE(CopyToPhysicalMemory(SMI_BUFFER_1, small.data(), 4, &address));
  // The failed copy leaves the caller's address untouched.
  EXPECT_EQ(address, 0xFFFFFFFFu);
  // Once memory can be had again, the buffer is allocated anew.
  platform.Memory().Faults().pageAllocationsLeft.reset();
  // One page is enough for the 4-byte record.
  ASSERT_TRUE(CopyToPhysicalMemory(SMI_BUFFER_1, small.data(), 4, &address));
  EXPECT_NE(address, 0u);
  EXPECT_EQ(Memory(address, 4), small);
  EXPECT_EQ(platform.Memory().PagesInUse(), before - 32 + 1);
}

TEST_F(BufferTest, ReservedBufferNeverGrows) {
  ASSERT_TRUE(Reserve(0x20000));
  const Bytes data(0x10001, 1);
  // Buffer 2 of a 0x20000 area holds 0x10000 bytes; a reserved buffer is not enlarged, so one byte
  // more fails with the reserved-memory message.
  EXPECT_FALSE(CopyToPhysicalMemory(SMI_BUFFER_2, data.data(), 0x10001, nullptr));
  EXPECT_TRUE(ConsoleHas("Use BIOS reserved memory. Enlarge memory failed.\r\n"));
}

TEST_F(BufferTest, CopiesBackOnlyFromBuffers1And2) {
  ASSERT_TRUE(Reserve(0x30000));
  UINT32 room = 0;
  ASSERT_TRUE(ArrangeImageBuffer(8200, 9, &room));
  Bytes out(64);
  // Only buffers 1 and 2 can be copied back; the capsule buffer is refused.
  EXPECT_FALSE(CopyFromPhysicalMemory(GetSmiPhysicalBuffer(SMI_CAPSULE_BUFFER)->Address, 16, out.data()));
  EXPECT_TRUE(ConsoleHas("(Only support 2 physical buffer)"));
  // After the image arrangement buffer 2 holds 32 bytes, so 33 bytes exceed it.
  EXPECT_FALSE(CopyFromPhysicalMemory(GetSmiPhysicalBuffer(SMI_BUFFER_2)->Address, 33, out.data()));
  EXPECT_TRUE(ConsoleHas("(physical buffer is smaller than input buffer)"));
  // Buffer index 4 names no buffer and is refused.
  EXPECT_FALSE(CopyToPhysicalMemory(4, out.data(), 1, nullptr));
}

TEST_F(BufferTest, AllocationHappensOncePerLoad) {
  ASSERT_TRUE(AllocateSmiBuffers());
  const Layout first = Current();
  const uint64_t pages = platform.Memory().PagesInUse();
  // The second call succeeds without moving any buffer or taking more pages.
  ASSERT_TRUE(AllocateSmiBuffers());
  ExpectLayout(first);
  EXPECT_EQ(platform.Memory().PagesInUse(), pages);
}

TEST(RoundToMultiple, RaisesAndLowers) {
  // 8200 rounds up to 8224 and down to 8192, an exact multiple such as 64 stays as it is, 0 stays
  // 0, and a multiple of 0 returns the value unchanged.
  EXPECT_EQ(RoundToMultiple(8200, 32, TRUE), 8224u);
  EXPECT_EQ(RoundToMultiple(8200, 32, FALSE), 8192u);
  EXPECT_EQ(RoundToMultiple(64, 32, TRUE), 64u);
  EXPECT_EQ(RoundToMultiple(0, 32, TRUE), 0u);
  EXPECT_EQ(RoundToMultiple(7, 0, TRUE), 7u);
}

}  // namespace
