// Protect flags from the user's region selection: on a flash divided by a
// descriptor, a region update writes only the selected descriptor regions.
#pragma once

#include "uefi/base.h"

struct SelectedRegionRange {
  UINT32 Low;   // physical address of the region's first byte
  UINT32 High;  // of its last byte
};

inline constexpr UINT32 MAX_SELECTED_REGIONS = 6;
inline constexpr UINT32 SELECTION_NONE = 0xFFFFFFFF;

// The address ranges of the selected regions that the board map holds and
// the update may write (the ME region not while it is locked), in the order
// they are unprotected; SELECTION_NONE when no region is selected.
UINT32 GetSelectedRegionRanges(SelectedRegionRange *Ranges, UINT32 Max);

// With a selection: every block protected, then the blocks that begin inside
// a selected region unprotected. Nothing changes without a selection (TRUE).
// FALSE when regions are selected and the board map holds none of them, so
// the update would write nothing.
BOOLEAN SetReservedRegion_17h();
