// The EC step of a capsule run, after the BIOS: the EC data kept before the
// sub-regions were written.
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "base/timing.h"
#include "control/run/capsule_components.h"
#include "firmware/components/ec_update.h"

BOOLEAN UefiUpdateEc() {
  TraceEnter("UefiUpdateEc");
  if (!IsSlotPacked(ImageSlotId::Ec)) {
    TraceExit("UefiUpdateEc", u"No EC");
    return TRUE;
  }
  if (IniSettings.UpdateEC.Progress_Bar == 1) {
    LogMessage(LogLevelDetail, u" Update EC block by block\r\n");
    if (!UpdateEc(0)) {
      TraceExit("UefiUpdateEc", u"Update EC block by block failed");
      return FALSE;
    }
  } else {
    LogMessage(LogLevelDetail, u" Update EC in single block\r\n");
    if (!UpdateEc(1)) {
      TraceExit("UefiUpdateEc", u"Update EC in single block failed");
      return FALSE;
    }
  }
  DelayMilliseconds(1000);
  TraceExit("UefiUpdateEc");
  return TRUE;
}
