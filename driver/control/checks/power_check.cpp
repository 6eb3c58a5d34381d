#include "control/checks/power_check.h"

#include "base/log.h"

// The rule sets and their boxes are not in place yet: nothing is judged,
// and the run goes on.
BOOLEAN CheckPowerStatus() {
  TraceEnter("CheckPowerStatus");
  TraceExit("CheckPowerStatus", u"Not checked");
  return TRUE;
}
