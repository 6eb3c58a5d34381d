#include "control/command_line/command_filter.h"

#include "base/log.h"

// The filter itself arrives with the platform status answer; until then no
// platform has one, so no setting is forced.
BOOLEAN CheckIniWithCommandFilter() {
  TraceEnter("CheckIniWithCommandFilter");
  LogMessage(LogLevelDetail, u" Platform not support command filter feature\r\n");
  TraceExit("CheckIniWithCommandFilter");
  return TRUE;
}
