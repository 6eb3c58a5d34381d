// The usage text: one line of help per option, filtered by the platform's
// command filter and paged before the screen would pass 23 lines.
#pragma once

#include "uefi/base.h"

struct UsageRecord {
  UINT8 FilterGroup;
  UINT8 FilterBit;  // FFh: the row has no filter bit
  const CHAR16 *Text;
  UINT32 Lines;
};

// The usage table: 48 rows and an end row, built from the option records.
inline constexpr UINT32 USAGE_ROWS = 48;

VOID ShowUtilityUsage();
// The table under a filter of GroupCount mask bytes (0: no filter).
VOID PrintUsageTable(UINT32 GroupCount, const UINT8 *Mask);
