#include "firmware/secure_flash.h"

#include "control/log.h"

// The 48h probe is not sent yet: every platform counts as a legacy one, as
// after an unanswered probe, and no capsule is ever handed over.
UINT8 IsSecurePlatform() {
  LogMessage(LogLevelKey, u" Platform [Legacy]\r\n");
  return 0;
}

UINT8 IsSecureFlashDone() { return 0; }
