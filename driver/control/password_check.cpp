#include "control/password_check.h"

#include "control/console.h"
#include "control/log.h"

// The firmware cannot be asked about its password yet (43h): that is the
// path of a failed status query, which refuses the flash.
BOOLEAN CheckPassword() {
  TraceEnter("CheckPassword");
  PrintScreenMessage(u"Error: Hardware dependency.\r\n");
  TraceExit("CheckPassword", u"Check password status failed");
  return FALSE;
}
