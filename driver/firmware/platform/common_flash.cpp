#include "firmware/platform/common_flash.h"

#include "base/log.h"

// 44h is not sent yet: no answer is kept, so none refuses the flash.
BOOLEAN FuncCommonFlash() {
  TraceEnter("FuncCommonFlash");
  TraceExit("FuncCommonFlash", u"Not sent");
  return TRUE;
}

BOOLEAN CheckCommonFlashPermit() { return TRUE; }
