#include "firmware/components/ec_update.h"

#include "base/log.h"

// The EC functions are not sent yet: the EC cannot be written.
BOOLEAN UpdateEc(UINT8 SingleCall) {
  (VOID)SingleCall;
  TraceEnter("UpdateEc");
  TraceExit("UpdateEc", u"Not available");
  return FALSE;
}
