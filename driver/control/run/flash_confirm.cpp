/*
 * Shows the dangerous-flash prompt and waits for a single key through the hook-point wait, then
 * returns whether the user confirmed.
 */
#include "control/run/flash_confirm.h"

#include "base/console.h"
#include "base/log.h"
#include "firmware/platform/hook_points.h"

BOOLEAN ConfirmFlash() {
  TraceEnter("ConfirmFlash");
  PrintScreenMessage(u"\r\n                Dangerous! Do you want to flash BIOS? (Y/N)\r\n");
  CHAR16 Key = WaitKeyWithHookPoint();
  if (Key == u'Y' || Key == u'y') {
    TraceExit("ConfirmFlash");
    return TRUE;
  }
  PrintScreenMessage(u"\r\n                Exit by user.\r\n");
  TraceExit("ConfirmFlash", u"Exit by user");
  return FALSE;
}
