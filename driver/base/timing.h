// Millisecond clock, millisecond wait and percentage of progress.
#pragma once

#include "uefi/base.h"
#include "uefi/protocols/cpu_arch.h"

struct TimeStampClock {
  UINT32 Slots[256];  // milliseconds recorded per slot
  UINT64 StartCount;  // time-stamp counter at InitTimeStamp
  UINT32 TicksPerMillisecond;
  EFI_CPU_ARCH_PROTOCOL *Cpu;
};
extern TimeStampClock TimeStampTable;

// Clears the slots, locates the CPU Architecture protocol and starts the
// clock ("Locate protocol failed" when it is missing).
void InitTimeStamp();
// Ticks per millisecond from the period of the CPU timer 0 (0 when unknown).
void InitTimerFrequency();
// Milliseconds since InitTimeStamp, also stored (low 32 bits) in the slot;
// 0 while no tick rate is known.
UINT64 RecordTimeStamp(UINT8 Slot);
UINT32 GetTimeStamp(UINT8 Slot);

// Count stalls of one millisecond.
void DelayMilliseconds(UINT32 Count);

// 100 when Done >= Total (so also for Total 0), else Done * 100 / Total.
UINT8 CalculatePercentage(UINT32 Done, UINT32 Total);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetTimingAtLoad();
