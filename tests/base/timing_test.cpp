/*
 * Tests the percentage calculation and the timing helpers: millisecond delays built from firmware
 * stalls, and time stamps read from the CPU timer of the simulated platform's CPU architecture
 * protocol. The Timing fixture replaces the boot services Stall with a counting stub. Its helpers
 * can remove the CPU protocol or make the timer query fail, to show how time stamps behave without
 * a tick rate.
 */
#include <gtest/gtest.h>

#include "base/timing.h"
#include "platform_fixture.h"

namespace {

TEST(Percentage, TableOfCases) {
  struct Case {
    UINT32 done, total;
    UINT8 percent;
  } cases[] = {
      {5, 0, 100},       {0, 10, 0},           {9, 10, 90},         {10, 10, 100},
      {11, 10, 100},     {1, 3, 33},           {0xFFFFFFFE, 0xFFFFFFFF, 99},  // no overflow of done * 100
      {0, 0, 100},
  };
  // A zero total counts as complete, a done count above the total is capped at 100, and results
  // round down, so 1 of 3 gives 33.
  for (const auto &c : cases)
    EXPECT_EQ(CalculatePercentage(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

class Timing : public PlatformTest {
 protected:
  // The stall counters start at 0 in each case, whichever cases ran before.
  Timing() {
    stalls = 0;
    stalledMicroseconds = 0;
  }
  // The counters are static because the stall stub is a plain function pointer placed in the boot
  // services table and cannot reach an instance.
  static inline int stalls = 0;
  static inline UINTN stalledMicroseconds = 0;
  static EFI_STATUS EFIAPI CountingStall(UINTN microseconds) {
    ++stalls;
    stalledMicroseconds += microseconds;
    return EFI_SUCCESS;
  }
  void RemoveCpuArch() {
    auto handles = platform.Protocols().HandlesWith(gEfiCpuArchProtocolGuid);
    ASSERT_EQ(handles.size(), 1u);
    VOID *cpu = platform.Protocols().Find(handles[0], gEfiCpuArchProtocolGuid);
    ASSERT_EQ(platform.Protocols().Uninstall(handles[0], &gEfiCpuArchProtocolGuid, cpu), EFI_SUCCESS);
  }
};

TEST_F(Timing, DelayIsOneStallOfAMillisecondPerCount) {
  gBS->Stall = CountingStall;
  DelayMilliseconds(2000);
  EXPECT_EQ(stalls, 2000);
  EXPECT_EQ(stalledMicroseconds, 2000u * 1000u);
  DelayMilliseconds(0);
  EXPECT_EQ(stalls, 2000);
}

TEST_F(Timing, TimeStampsCountMillisecondsSinceTheStart) {
  TimeStampTable.Slots[7] = 99;
  InitTimeStamp();
  EXPECT_EQ(TimeStampTable.Slots[7], 0u);  // cleared
  EXPECT_EQ(TimeStampTable.TicksPerMillisecond, 2000000u);  // a 2 GHz counter

  platform.Clock().AdvanceMicroseconds(1500000);
  // At 2000000 ticks per millisecond, 1500000 microseconds are 3000000000 ticks, which read back
  // as 1500 ms; the next 2000 microseconds add 2 ms, giving 1502.
  EXPECT_EQ(RecordTimeStamp(0), 1500u);
  EXPECT_EQ(GetTimeStamp(0), 1500u);
  platform.Clock().AdvanceMicroseconds(2000);
  EXPECT_EQ(RecordTimeStamp(3), 1502u);
  EXPECT_EQ(GetTimeStamp(3), 1502u);
  EXPECT_EQ(GetTimeStamp(0), 1500u);
  EXPECT_EQ(Console(), "");
}

TEST_F(Timing, NoCpuProtocolIsReportedAndTheClockReadsZero) {
  RemoveCpuArch();
  InitTimeStamp();
  // The missing protocol is reported on the console, and with no tick rate every stamp reads 0.
  EXPECT_EQ(Console(), "Locate protocol failed\r\n");
  platform.Clock().AdvanceMicroseconds(5000);
  EXPECT_EQ(RecordTimeStamp(0), 0u);
}

TEST_F(Timing, AFailedTimerQueryLeavesNoTickRate) {
  platform.Cpu().SetTimerStatus(EFI_DEVICE_ERROR);
  InitTimeStamp();
  EXPECT_EQ(TimeStampTable.TicksPerMillisecond, 0u);
  platform.Clock().AdvanceMicroseconds(5000);
  EXPECT_EQ(RecordTimeStamp(1), 0u);
  EXPECT_EQ(GetTimeStamp(1), 0u);
}

}  // namespace
