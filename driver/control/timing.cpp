/*
 * Timestamps are read from a table of slots, and progress is turned into a percentage.
 */
#include "control/timing.h"

TimeStampClock TimeStampTable = {};

void InitTimeStamp() {}
void InitTimerFrequency() {}
UINT64 RecordTimeStamp(UINT8) { return 0; }
UINT32 GetTimeStamp(UINT8 Slot) { return TimeStampTable.Slots[Slot]; }
void DelayMilliseconds(UINT32) {}
UINT8 CalculatePercentage(UINT32 Done, UINT32 Total) {
  // Done at or past Total, including a Total of 0, gives 100, so the division never sees zero.
  if (Done >= Total) return 100;
  return (UINT8)(((UINT64)Done * 100) / Total);
}
