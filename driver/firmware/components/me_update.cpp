#include "firmware/components/me_update.h"

#include "control/config/ini_settings.h"
#include "base/log.h"

// Neither ME route is in place yet: an ME image that was asked for cannot be
// written, and the update that needs it fails.

BOOLEAN UpdateNativeMeInCommandLine() {
  TraceEnter("UpdateNativeMeInCommandLine");
  TraceExit("UpdateNativeMeInCommandLine", u"Not available");
  return FALSE;
}

BOOLEAN UpdateOemMe() {
  TraceEnter("UpdateOemMe");
  if (IniSettings.UpdateOEMME.MEFileName[0] == 0) {
    TraceExit("UpdateOemMe", u"ME filename is empty");
    return TRUE;
  }
  TraceExit("UpdateOemMe", u"Not available");
  return FALSE;
}
