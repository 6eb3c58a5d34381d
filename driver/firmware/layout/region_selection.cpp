#include "firmware/layout/region_selection.h"

#include "base/log.h"
#include "control/options/region_options.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"

namespace {

struct SelectionRule {
  UINT8 Bit;
  UINT8 Type;
};

// The order in which selected regions are unprotected.
constexpr SelectionRule kSelectionRules[MAX_SELECTED_REGIONS] = {
    {REGION_BIT_DESCRIPTOR, EXT_REGION_DESCRIPTOR}, {REGION_BIT_BIOS, EXT_REGION_BIOS},
    {REGION_BIT_ME, EXT_REGION_ME},                 {REGION_BIT_EC, EXT_REGION_EC},
    {REGION_BIT_GBE, EXT_REGION_GBE},               {REGION_BIT_PLATFORM_DATA, EXT_REGION_PLATFORM_DATA},
};

// The board's region of a rule; the ME bit takes the Ignition ME region on a
// board whose map has no ME region.
BOOLEAN FindRuleRegion(const SelectionRule &Rule, ExternalRegionSlot *Slot) {
  if (GetExternalRegionByType(Rule.Type, Slot)) return TRUE;
  return Rule.Bit == REGION_BIT_ME && GetExternalRegionByType(EXT_REGION_IGNITION_ME, Slot);
}

// The region's physical range; FALSE for a region of size 0 or one that
// starts above 4 GiB. A region that runs past 4 GiB is cut there.
BOOLEAN RangeOf(const ExternalRegionSlot &Slot, UINT32 Base, SelectedRegionRange *Range) {
  const UINT64 Low = (UINT64)Base + Slot.Offset;
  if (Slot.Size == 0 || Low > 0xFFFFFFFFull) return FALSE;
  UINT64 High = Low + Slot.Size - 1;
  if (High > 0xFFFFFFFFull) High = 0xFFFFFFFFull;
  *Range = {(UINT32)Low, (UINT32)High};
  return TRUE;
}

}  // namespace

UINT32 GetSelectedRegionRanges(SelectedRegionRange *Ranges, UINT32 Max) {
  const UINT8 Flags = GetRegionSetting();
  if (Flags == 0) return SELECTION_NONE;
  const UINT32 Base = GetRomBaseAddress();
  UINT32 Count = 0;
  for (const SelectionRule &Rule : kSelectionRules) {
    if ((Flags & Rule.Bit) == 0 || Count >= Max || Ranges == NULL) continue;
    if (Rule.Bit == REGION_BIT_ME && IsMeRegionLocked()) continue;
    ExternalRegionSlot Slot = {};
    if (FindRuleRegion(Rule, &Slot) && RangeOf(Slot, Base, &Ranges[Count])) ++Count;
  }
  return Count;
}

BOOLEAN SetReservedRegion_17h() {
  const UINT8 Flags = GetRegionSetting();
  LogMessage(LogLevelDetail, u"Set Rsvd 17h (0x%X)\r\n", (UINT32)Flags);
  if (Flags == 0) return TRUE;
  SetAllBlockProtect(1);
  SelectedRegionRange Ranges[MAX_SELECTED_REGIONS];
  const UINT32 Count = GetSelectedRegionRanges(Ranges, MAX_SELECTED_REGIONS);
  for (UINT32 i = 0; i < Count; ++i) SetBlockProtectByRange(Ranges[i].Low, Ranges[i].High, 0);

  UINT32 Known = 0;
  for (const SelectionRule &Rule : kSelectionRules) {
    ExternalRegionSlot Slot = {};
    if ((Flags & Rule.Bit) != 0 && FindRuleRegion(Rule, &Slot)) ++Known;
  }
  if (Known == 0) LogMessage(LogLevelDetail, u" None of the selected regions is in the map\r\n");
  return Known != 0;
}
