#include "control/update_body.h"

#include "control/log.h"

// No update route is in place yet: the body takes its failure path.
BOOLEAN FuncUpd_Legacy(CHAR16 *FileName) {
  (VOID)FileName;
  TraceEnter("FuncUpd_Legacy");
  TraceExit("FuncUpd_Legacy", u"No update route");
  return FALSE;
}
