#include "control/checks/password_check.h"

#include "base/console.h"
#include "base/log.h"

// The firmware cannot be asked about its password yet (43h): that is the
// path of a failed status query, which refuses the flash.
BOOLEAN CheckPassword() {
  TraceEnter("CheckPassword");
  PrintScreenMessage(u"Error: Hardware dependency.\r\n");
  TraceExit("CheckPassword", u"Check password status failed");
  return FALSE;
}
