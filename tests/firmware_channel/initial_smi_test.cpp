// Opening the channel: 83h, the ZENT table, and the page buffers.
#include "channel_fixture.h"
#include "firmware/platform/hook_points.h"
#include "firmware/transport/reserved_memory_query.h"
#include "firmware/transport/zenti_channel.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Shorthand for the descriptor of one of the two SMI buffers, read after InitialSmi has rearranged
// them.
const SmiPhysicalBuffer &Buffer(UINT8 which) { return *GetSmiPhysicalBuffer(which); }

// A 0x30000 area is split: buffer 2 takes the first 64 KiB at the base, and buffer 1 takes the
// 0x20000 after it. The two page buffers allocated earlier are freed, 0x20 pages each.
TEST_F(ChannelTest, InitialSmiTakesAnAnsweredAreaOf30000h) {
  board.reservedMemory.commandSize = 0x30000;
  Start();
  const uint32_t base = live().reservedMemory.commandAddress;
  ASSERT_TRUE(AllocateSmiBuffers());
  const uint64_t pagesWithBuffers = platform.Memory().PagesInUse();
  ASSERT_TRUE(InitialSmi());
  EXPECT_EQ(handler().TakenFunctions(), std::vector<uint8_t>{0x83});
  EXPECT_TRUE(IsUsingBiosReservedMemory());
  EXPECT_EQ(Buffer(SMI_BUFFER_2).Address, base);
  EXPECT_EQ(Buffer(SMI_BUFFER_2).Size, 0x10000u);
  EXPECT_EQ(Buffer(SMI_BUFFER_1).Address, base + 0x10000);
  EXPECT_EQ(Buffer(SMI_BUFFER_1).Size, 0x20000u);
  // The page buffers went back.
  EXPECT_EQ(platform.Memory().PagesInUse(), pagesWithBuffers - 2 * 0x20);
  EXPECT_TRUE(ConsoleHas(" Reserved Memory for Command Size: 0x30000\r\n"));
}

// A 0x8000 area is refused, so both buffers stay the allocated pages of 0x20000 each, below
// 0x10000000.
TEST_F(ChannelTest, InitialSmiRefusesATooSmallAreaAndKeepsThePages) {
  board.reservedMemory.commandSize = 0x8000;
  Open();
  EXPECT_FALSE(IsUsingBiosReservedMemory());
  EXPECT_EQ(Buffer(SMI_BUFFER_1).Size, 0x20000u);
  EXPECT_EQ(Buffer(SMI_BUFFER_2).Size, 0x20000u);
  EXPECT_LT(Buffer(SMI_BUFFER_1).Address, 0x10000000u);
  EXPECT_TRUE(ConsoleHas("<=== SetBiosReservedMemory (BIOS reserved size too small)"));
}

// With 83h unsupported, the ZENT table supplies a 0x20000 area, laid out the same way. The one 83h
// call shows EFh is not retried here.
TEST_F(ChannelTest, InitialSmiReadsTheZentTableWhen83hIsNotSupported) {
  board.reservedMemory.source = sim::ReservedMemory::Source::ZentTable;
  board.reservedMemory.commandSize = 0x20000;
  Open();
  const uint32_t base = live().reservedMemory.commandAddress;
  EXPECT_TRUE(IsUsingBiosReservedMemory());
  EXPECT_EQ(Buffer(SMI_BUFFER_2).Address, base);
  EXPECT_EQ(Buffer(SMI_BUFFER_1).Address, base + 0x10000);
  EXPECT_TRUE(IsZenti83hUnsupported());
  EXPECT_TRUE(ConsoleHas("Reserve Command Buffer Memory Size: 0x20000\r\n"));
  // 83h is tried once: no retry on EFh.
  EXPECT_EQ(handler().CountCalls(0x83), 1u);
}

TEST_F(ChannelTest, InitialSmiKeepsThePagesWithoutAnyReservedMemory) {
  board.reservedMemory.source = sim::ReservedMemory::Source::None;
  Open();
  EXPECT_FALSE(IsUsingBiosReservedMemory());
  EXPECT_TRUE(ConsoleHas("<=== InitReserveMemoryFromAcpi (Init failed)"));
}

// Status 03h from 83h means the area is held elsewhere. InitialSmi fails and leaves the channel
// closed, so the terminate hook raises nothing and only the 83h call is logged.
TEST_F(ChannelTest, InitialSmiFailsWhenAnotherToolHoldsTheReservedMemory) {
  Start();
  handler().ScriptStatuses(0x83, {0x03});
  ASSERT_TRUE(AllocateSmiBuffers());
  EXPECT_FALSE(InitialSmi());
  EXPECT_TRUE(ConsoleHas("<=== InitialSmi (The reserved memory has been used by other Pelmor tool)"));
  EXPECT_FALSE(IsUsingBiosReservedMemory());
  // The channel stays closed: nothing more reaches the firmware.
  EXPECT_FALSE(IsZentiChannelOpen());
  SMI_ApHookPoint(HOOK_AP_TERMINATE);
  EXPECT_EQ(handler().Calls().size(), 1u);
}

// A second InitialSmi returns TRUE without a second 83h call.
TEST_F(ChannelTest, InitialSmiOpensOncePerDriverLife) {
  Open();
  ASSERT_TRUE(AllocateSmiBuffers());  // a second run: nothing to allocate
  EXPECT_TRUE(InitialSmi());
  EXPECT_TRUE(ConsoleHas("<=== InitialSmi (Already initialed)"));
  EXPECT_EQ(handler().CountCalls(0x83), 1u);
}

// The 83h answer is stored whole, image buffer included, even when its command area is too small
// to use.
TEST_F(ChannelTest, ReservedMemoryAnswerIsKeptEvenWhenTooSmallToUse) {
  board.reservedMemory.commandSize = 0x8000;
  board.reservedMemory.imageSize = 0x1000;
  Start();
  ASSERT_TRUE(FindSMICommandPort());
  BiosReservedMemoryInfo info = {};
  ASSERT_TRUE(SMI_GetBiosReservedMemoryInfo(&info));
  EXPECT_EQ(info.CommandBufferAddress, live().reservedMemory.commandAddress);
  EXPECT_EQ(info.CommandBufferSize, 0x8000u);
  EXPECT_EQ(info.ImageBufferAddress, live().reservedMemory.imageAddress);
  EXPECT_EQ(info.ImageBufferSize, 0x1000u);
}

TEST_F(ChannelTest, ImageBufferNamedBy83hIsKept) {
  board.reservedMemory.imageSize = 0x40000;
  Open();
  UINT32 address = 0;
  UINT32 size = 0;
  ASSERT_TRUE(GetFirmwareImageBuffer(&address, &size));
  EXPECT_EQ(address, live().reservedMemory.imageAddress);
  EXPECT_EQ(size, 0x40000u);
}

}  // namespace
