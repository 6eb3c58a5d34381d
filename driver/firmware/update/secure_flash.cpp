#include "firmware/update/secure_flash.h"

#include "base/log.h"

// The 48h probe is not sent yet: every platform counts as a legacy one, as
// after an unanswered probe, and no capsule is ever handed over.
UINT8 IsSecurePlatform() {
  LogMessage(LogLevelKey, u" Platform [Legacy]\r\n");
  return 0;
}

UINT8 IsSecureFlashDone() { return 0; }

VOID SetSecureFlashViaEsp(UINT8 ViaEsp) { (VOID)ViaEsp; }

// No capsule is handed over yet: the route cannot write.
BOOLEAN FuncUpdate_via48h(const UINT8 *Capsule, UINT32 Size) {
  (VOID)Capsule;
  (VOID)Size;
  TraceEnter("FuncUpdate_via48h");
  TraceExit("FuncUpdate_via48h", u"Not available");
  return FALSE;
}
