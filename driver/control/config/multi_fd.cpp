#include "control/config/multi_fd.h"

#include "control/config/ini_settings.h"
#include "base/log.h"

UINT8 IsMultiFdEnabled() { return IniSettings.MULTI_FD.Flag; }

// The conditions are not evaluated yet: no entry matches, so a run with
// [MULTI_FD] on stops with "No match file in Multi-FD."
BOOLEAN IsCondi_match() {
  TraceEnter("IsCondi_match");
  TraceExit("IsCondi_match", u"No condition matched");
  return FALSE;
}

VOID GetMultiFdFileName(CHAR16 *Name) {
  if (Name != NULL) Name[0] = 0;
}
