// Flash reads through 14h: the once-per-load retry of a locked answer, the
// locked state reads leave behind, compares that go by their own read, and
// reads in block-size pieces.
#include <gmock/gmock.h>
#include "engine_fixture.h"
#include "firmware/update/block_write.h"
#include "firmware/update/bvdt_block.h"
#include "firmware/update/rom_read.h"

namespace {

using ::testing::HasSubstr;

TEST_F(EngineTest, OnlyTheFirstLockedReadOfALoadIsTriedAgain) {
  board.flash.faults.lockedMe = {{{Block(2), kBlockSize}}, {{Block(5), kBlockSize}}};
  board.flash.contents = Image(0x10);
  Start();
  Bytes buffer(kBlockSize, 0xCC);
  BOOLEAN locked = FALSE;

  EXPECT_TRUE(SMI_ReadRom(Block(2), kBlockSize, buffer.data(), &locked));
  EXPECT_TRUE(locked);
  EXPECT_EQ(Calls(kRead), 2u);
  EXPECT_TRUE(IsRomReadLocked());

  EXPECT_TRUE(SMI_ReadRom(Block(5), kBlockSize, buffer.data(), &locked));
  EXPECT_TRUE(locked);
  EXPECT_EQ(Calls(kRead), 3u);

  const std::string log = Log();
  EXPECT_EQ(Count(log, " Read failed because ME is locked.\r\n"), 3u);
  EXPECT_EQ(Count(log, " Recall try to unlock it. Error Code: 0x2A\r\n"), 1u);
  // The delay of the retry alone: the default 100 ms.
  EXPECT_GE(fe.Platform().Clock().Nanoseconds(), 100'000'000u);

  // A later read that is not refused says so, and the locked state stays.
  EXPECT_TRUE(SMI_ReadRom(Block(7), kBlockSize, buffer.data(), &locked));
  EXPECT_FALSE(locked);
  EXPECT_EQ(buffer, BlockOf(Image(0x10), 7));
  EXPECT_TRUE(IsRomReadLocked());
  // So a compare goes by its own read, not by the state.
  const Bytes image = Image(0x10);
  EXPECT_EQ(CompareBlock(Block(7), kBlockSize, BlockOf(image, 7).data()), BLOCK_EQUAL);
  EXPECT_EQ(CompareBlock(Block(8), kBlockSize, BlockOf(image, 7).data()), BLOCK_DIFFERENT);
  EXPECT_EQ(CompareBlock(Block(5), kBlockSize, BlockOf(image, 5).data()), BLOCK_LOCKED);
}

TEST_F(EngineTest, ALockThatTheRetryLiftsLeavesNoLockedState) {
  board.flash.faults.lockedMe = {{{Block(2), kBlockSize}, true}};
  board.flash.contents = Image(0x20);
  Start();
  Bytes buffer(kBlockSize);
  BOOLEAN locked = TRUE;
  EXPECT_TRUE(SMI_ReadRom(Block(2), kBlockSize, buffer.data(), &locked));
  EXPECT_FALSE(locked);
  EXPECT_EQ(buffer, BlockOf(Image(0x20), 2));
  EXPECT_EQ(Calls(kRead), 2u);
  EXPECT_FALSE(IsRomReadLocked());
}

TEST_F(EngineTest, AFailedReadLeavesTheDestination) {
  board.flash.faults.readStatuses[Block(1)] = std::deque<uint8_t>(6, 0x05);
  Start();
  Bytes buffer(kBlockSize, 0xCC);
  EXPECT_FALSE(SMI_ReadRom(Block(1), kBlockSize, buffer.data()));
  EXPECT_EQ(buffer, Bytes(kBlockSize, 0xCC));
  EXPECT_EQ(Calls(kRead), 6u);
  EXPECT_THAT(Console(), HasSubstr("Error: ZENTI 14h failed."));
  EXPECT_THAT(Log(), HasSubstr("<=== SMI_ReadRom (ZENTI failed)"));
  EXPECT_FALSE(IsRomReadLocked());
}

TEST_F(EngineTest, ReadsInBlockSizePieces) {
  board.flash.contents = Image(0x30);
  Start();
  const uint32_t size = 3 * kBlockSize + 0x800;
  Bytes buffer(size);
  ASSERT_TRUE(ReadRomInChunks(Block(1), size, buffer.data()));
  const Bytes image = Image(0x30);
  EXPECT_EQ(buffer, Bytes(image.begin() + kBlockSize, image.begin() + kBlockSize + size));
  EXPECT_EQ(Addresses(kRead), (std::vector<uint32_t>{Block(1), Block(2), Block(3), Block(4)}));
  std::vector<uint32_t> sizes;
  for (const sim::ZentiCall &call : handler().CallsTo(kRead)) sizes.push_back(call.in.ecx);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{kBlockSize, kBlockSize, kBlockSize, 0x800}));

  handler().ClearCalls();
  EXPECT_TRUE(ReadRomInChunks(Block(1), 0, buffer.data()));
  EXPECT_EQ(Calls(kRead), 0u);

  live().flash.faults.readStatuses[Block(2)] = std::deque<uint8_t>(6, 0x05);
  EXPECT_FALSE(ReadRomInChunks(Block(1), size, buffer.data()));
  EXPECT_EQ(Addresses(kRead).back(), Block(2));
}

}  // namespace

namespace {

// Buffer 1 in the firmware's reserved area is smaller than a large range: a
// read or write of it fails before any SMI, and the BVDT search, which reads
// a whole region, goes block by block instead.
TEST_F(EngineTest, RangesLargerThanThePhysicalBufferGoInPieces) {
  board.flash.size = 0x100000;
  const uint32_t base = 0xFFF00000;
  const uint32_t region = 0x40000;
  board.flash.wholeRomMap = {{0x0A, base, region}};
  board.flash.contents = Image(0x44, board.flash.size);
  const std::string tag = "$BVDT";
  std::copy(tag.begin(), tag.end(), board.flash.contents.begin() + region - 0x100);
  Start();
  UINT32 size1 = 0, size2 = 0, capsule = 0;
  GetSmiBufferSizes(&size1, &size2, &capsule);
  ASSERT_TRUE(IsUsingBiosReservedMemory());
  ASSERT_LT(size1, region);

  Bytes buffer(region, 0xCC);
  EXPECT_FALSE(SMI_ReadRom(base, region, buffer.data()));
  EXPECT_FALSE(SMI_WriteRom(base, region, buffer.data()));
  EXPECT_EQ(Calls(kRead) + Calls(kWrite), 0u);

  UINT32 address = 0, found = 0;
  ASSERT_TRUE(FindBvdtBlock(&address, &found));
  EXPECT_EQ(address, base);
  EXPECT_EQ(found, region);
  EXPECT_EQ(Calls(kRead), region / kBlockSize);
  for (const sim::ZentiCall &call : handler().CallsTo(kRead)) EXPECT_EQ(call.in.ecx, kBlockSize);
}

}  // namespace
