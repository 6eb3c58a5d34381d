#include "firmware/components/external_ec_update.h"

#include "base/log.h"

// The external EC route is not in place yet: the EC cannot be written.
BOOLEAN UpdateExternalEcInCommandLine() {
  TraceEnter("UpdateExternalEcInCommandLine");
  TraceExit("UpdateExternalEcInCommandLine", u"Not available");
  return FALSE;
}
