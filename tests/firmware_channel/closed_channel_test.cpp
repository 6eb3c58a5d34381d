// No soft SMI while the SMI command port is unknown, and none after a copy
// into the physical buffers failed.
#include "channel_fixture.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_transport.h"

namespace {

TEST_F(ChannelTest, NothingReachesTheFirmwareBeforeThePortIsKnown) {
  // The buffers are allocated but InitialSmi is not called, so the command port stays unknown.
  Start();
  ASSERT_TRUE(AllocateSmiBuffers());
  // One key is queued; PauseWithHookPoint still takes it even though its hook points cannot be
  // sent, as KeysConsumed shows.
  platform.Keys().PushChar(u'x');
  ZentiRegisterBlock block = {};
  EXPECT_FALSE(TriggerSmi(TRUE, 0x10, 0, 0, 0, nullptr, &block));
  // Returns FFh instead of a firmware status when no SMI can be raised.
  EXPECT_EQ(ZentiSmi_15h(0x1000, 0x10, 0), 0xFF);
  EXPECT_FALSE(SMI_ApHookPoint(HOOK_AP_LAUNCH));
  PauseWithHookPoint();
  // What EndProgram sends after a run that failed that early.
  EXPECT_FALSE(SMI_ApHookPoint(HOOK_AP_TERMINATE));
  SetStatus_16h(0, 0);
  EXPECT_FALSE(SMI_FlashComplete());
  // No call reached the handler, and no port I/O happened at all.
  EXPECT_TRUE(handler().Calls().empty());
  EXPECT_TRUE(platform.Io().Log().empty());
  EXPECT_EQ(platform.Keys().KeysConsumed(), 1u);
}

TEST_F(ChannelTest, NothingReachesTheFirmwareAfterAFailedOpening) {
  // A zero SMI command field makes the port lookup inside InitialSmi fail.
  board.acpi.smiCommandField = 0;
  Start();
  ASSERT_TRUE(AllocateSmiBuffers());
  EXPECT_FALSE(InitialSmi());
  EXPECT_FALSE(SMI_ApHookPoint(HOOK_AP_TERMINATE));
  EXPECT_FALSE(SMI_FlashComplete());
  EXPECT_TRUE(handler().Calls().empty());
}

TEST_F(ChannelTest, FailedCopyRaisesNoSmi) {
  board.reservedMemory.commandSize = 0x20000;
  Open();
  handler().ClearCalls();
  // 0x10001 bytes do not fit physical buffer 2, so the copy fails, as the console message shows.
  Bytes large(0x10001, 0);
  ZentiBufferDescriptor descriptor = {};
  SetSmiBufferDesc(&descriptor.Half[1], large.data(), static_cast<UINT32>(large.size()), ZENTI_REGISTER_EDI);
  ZentiRegisterBlock block = {};
  // With the register fill failing, TriggerSmi returns false without raising the SMI.
  EXPECT_FALSE(TriggerSmi(TRUE, 0x1E, 0, 0, ZENTI_BUFFER2_ADDRESS, &descriptor, &block));
  EXPECT_TRUE(ConsoleHas("Copy data to ZENTI physical memory 2 failed.\r\n"));
  EXPECT_TRUE(ConsoleHas("<=== TriggerSmi (Fill SMI CPU register failed)"));

  // An own-routine caller ends with FFh at the first failed copy.
  size_t attempts = 0;
  // Counts the attempts and returns the copy's result, which fails on every try for this size.
  auto attempt = [&](UINT8 *) -> BOOLEAN {
    ++attempts;
    return CopyToPhysicalMemory(SMI_BUFFER_2, large.data(), static_cast<UINT32>(large.size()), nullptr);
  };
  // RepeatZentiCall stops at the first failed attempt with FFh and does not retry it.
  EXPECT_EQ(RepeatZentiCall(0x15, attempt), 0xFF);
  EXPECT_EQ(attempts, 1u);
  EXPECT_TRUE(handler().Calls().empty());
}

TEST_F(ChannelTest, DescriptorHalvesReachTheirBuffersAndRegisters) {
  Open();
  handler().ClearCalls();
  // Status 00h is scripted for 7Eh so that the call succeeds and its registers can be checked.
  handler().ScriptStatuses(0x7E, {0x00});
  Bytes first = {1, 2, 3};
  Bytes second = {4, 5, 6, 7};
  ZentiBufferDescriptor descriptor = {};
  // Half 0 goes to ECX and half 1 to ESI, each copied into its own physical buffer.
  SetSmiBufferDesc(&descriptor.Half[0], first.data(), 3, ZENTI_REGISTER_ECX);
  SetSmiBufferDesc(&descriptor.Half[1], second.data(), 4, ZENTI_REGISTER_ESI);
  ZentiRegisterBlock block = {};
  // EDI keeps 0x1234 as given, because no half names EDI.
  ASSERT_TRUE(TriggerSmi(FALSE, 0x7E, ZENTI_BUFFER1_ADDRESS, ZENTI_BUFFER2_ADDRESS, 0x1234, &descriptor, &block));
  const sim::ZentiCall &call = handler().Calls().at(0);
  // AH holds the function, AL the command value, EBX the caller signature and EDX the port.
  EXPECT_EQ(call.in.ah(), 0x7E);
  EXPECT_EQ(call.in.al(), board.smi.commandValue);
  EXPECT_EQ(call.in.ebx, sim::kDefaultCallerSignature);
  EXPECT_EQ(call.in.edx, board.smi.commandPort);
  EXPECT_EQ(call.in.ecx, GetSmiPhysicalBuffer(SMI_BUFFER_1)->Address);
  EXPECT_EQ(call.in.esi, GetSmiPhysicalBuffer(SMI_BUFFER_2)->Address);
  EXPECT_EQ(call.in.edi, 0x1234u);
  // The descriptor half is filled in with the physical address its data was copied to.
  EXPECT_EQ(descriptor.Half[0].PhysicalAddress, call.in.ecx);
  EXPECT_EQ(Memory(call.in.ecx, 3), first);
  EXPECT_EQ(Memory(call.in.esi, 4), second);
}

}  // namespace
