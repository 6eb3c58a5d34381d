#include "firmware/update/oem_secure_flash.h"

#include "base/log.h"

// The 4Ch probe is not sent yet: every platform counts as a legacy one, as
// after an unanswered probe, and the route cannot write.

UINT8 IsOemSecurePlatform() {
  LogMessage(LogLevelKey, u" Platform [Legacy]\r\n");
  return 0;
}

BOOLEAN FuncUpdate_via4Ch(const UINT8 *File, UINT32 Size) {
  (VOID)File;
  (VOID)Size;
  TraceEnter("FuncUpdate_via4Ch");
  TraceExit("FuncUpdate_via4Ch", u"Not available");
  return FALSE;
}
