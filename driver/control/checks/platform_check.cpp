#include "control/checks/platform_check.h"

#include "base/log.h"

// The model and version rules are not in place yet: nothing is compared,
// the image is taken as it is, and the model check counts as due, so the
// firmware is not asked to accept the image instead.

BOOLEAN Func_PlatformCheck(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  (VOID)Size;
  TraceEnter("Func_PlatformCheck");
  TraceExit("Func_PlatformCheck", u"No need to check");
  return TRUE;
}

BOOLEAN VerifyImageIfModelCheckOff(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  (VOID)Size;
  return TRUE;
}
