/*
 * Writes an EC image into the EC region of the shared flash, reports success or failure on screen
 * and in the trace, and on success sets the partial-flash completion.
 */
#include "control/run/ec_region_update.h"

#include "base/console.h"
#include "base/log.h"
#include "control/options/region_options.h"
#include "firmware/components/external_ec_update.h"
#include "firmware/layout/region_selection.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"

namespace {

BOOLEAN Refuse(const CHAR16 *Reason) {
  TraceExit("UpdateExternalEc", Reason);
  return FALSE;
}

}  // namespace

BOOLEAN UpdateExternalEc(const UINT8 *Image, UINT32 Size, UINT8 Pause) {
  TraceEnter("UpdateExternalEc");
  PrintScreenMessage(u"\r\n                           Start EC Update\r\n");
  // The selection is narrowed first, so the reserved-region step that follows protects every block
  // outside the EC region.
  SetEcRegionOnly();
  // Without an EC region in the map nothing would be written.
  BOOLEAN Updated = SetReservedRegion_17h() && UpdateExternalEcMain(Image, Size);
  // The && means UpdateExternalEcMain runs only when the reserved-region step succeeds. Either
  // failure takes this path.
  if (!Updated) {
    PrintScreenMessage(u"\r                           Update EC failed!\r\n");
    if (Pause) {
      PrintScreenMessage(u"Press any key to continue...\r\n");
      PauseWithHookPoint();
    }
    return Refuse(u"Update filed");
  }
  // A hook-point error after a good write still returns FALSE, and the partial-flash completion
  // below is then not set.
  if (ShowHookPointError()) return Refuse(u"Hook point return error status");
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_PARTIAL);
  PrintScreenMessage(u"\r\n                           Update EC completed.\r\n");
  PrintScreenMessage(u"\r\n");
  TraceExit("UpdateExternalEc");
  return TRUE;
}
