/*
 * Measures elapsed milliseconds with the time-stamp counter, scaled by a rate taken from timer 0
 * of the CPU Architecture protocol. InitTimeStamp must run first: it sets the protocol, the rate
 * and the start count that RecordTimeStamp uses.
 */
#include "base/timing.h"

#include "base/console.h"
#include "base/memory_helpers.h"
#include "uefi/globals.h"
#include "uefi/io.h"

TimeStampClock TimeStampTable = {};

namespace {
// There are 10^12 femtoseconds in a millisecond, and the timer period is given in femtoseconds.
constexpr UINT64 kFemtosecondsPerMillisecond = 1000000000000ULL;
}

void InitTimeStamp() {
  ZeroBuffer(TimeStampTable.Slots, sizeof(TimeStampTable.Slots));
  VOID *Cpu = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiCpuArchProtocolGuid, nullptr, &Cpu)) || Cpu == nullptr) {
    PrintScreenMessage(u"Locate protocol failed\r\n");
    return;
  }
  TimeStampTable.Cpu = static_cast<EFI_CPU_ARCH_PROTOCOL *>(Cpu);
  InitTimerFrequency();
  TimeStampTable.StartCount = AsmReadTsc();
}

void InitTimerFrequency() {
  TimeStampTable.TicksPerMillisecond = 0;
  EFI_CPU_ARCH_PROTOCOL *Cpu = TimeStampTable.Cpu;
  if (Cpu == nullptr) return;
  UINT64 Value = 0, Period = 0;
  if (EFI_ERROR(Cpu->GetTimerValue(Cpu, 0, &Value, &Period)) || Period == 0) return;
  // The time-stamp counter is taken to run at the rate of timer 0.
  const UINT64 Ticks = kFemtosecondsPerMillisecond / Period;
  TimeStampTable.TicksPerMillisecond = Ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(Ticks);
}

UINT64 RecordTimeStamp(UINT8 Slot) {
  // No known tick rate (no protocol, failed query, period above 1 ms): 0.
  UINT64 Milliseconds = 0;
  if (TimeStampTable.TicksPerMillisecond != 0)
    Milliseconds = (AsmReadTsc() - TimeStampTable.StartCount) / TimeStampTable.TicksPerMillisecond;
  // Slot is a UINT8, so it always lies within the 256 slots.
  TimeStampTable.Slots[Slot] = static_cast<UINT32>(Milliseconds);
  return Milliseconds;
}

UINT32 GetTimeStamp(UINT8 Slot) { return TimeStampTable.Slots[Slot]; }

void DelayMilliseconds(UINT32 Count) {
  // Stall counts in microseconds, so 1000 makes one millisecond.
  for (UINT32 i = 0; i < Count; ++i) gBS->Stall(1000);
}

UINT8 CalculatePercentage(UINT32 Done, UINT32 Total) {
  if (Done >= Total) return 100;
  // The product is taken in 64 bits, so 50,000,000 of 100,000,000 gives 50 without overflow.
  return static_cast<UINT8>((static_cast<UINT64>(Done) * 100) / Total);
}

VOID ResetTimingAtLoad() {
  ZeroVariable(TimeStampTable);
}
