#include "control/checks/auto_wakeup.h"

#include "base/log.h"

// The clock is not programmed yet: no alarm is set.
BOOLEAN SetAutoWakeup(UINT32 Seconds) {
  (VOID)Seconds;
  TraceEnter("SetAutoWakeup");
  TraceExit("SetAutoWakeup", u"Alarm not available");
  return FALSE;
}
