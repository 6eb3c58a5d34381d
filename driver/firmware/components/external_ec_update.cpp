#include "firmware/components/external_ec_update.h"

#include "base/log.h"

// The external EC route is not in place yet: the EC cannot be written.
BOOLEAN UpdateExternalEcInCommandLine() {
  TraceEnter("UpdateExternalEcInCommandLine");
  TraceExit("UpdateExternalEcInCommandLine", u"Not available");
  return FALSE;
}

BOOLEAN IsEcAllowToUpdate(const UINT8 *Image, UINT32 Size) {
  (VOID)Image;
  (VOID)Size;
  TraceEnter("IsEcAllowToUpdate");
  TraceExit("IsEcAllowToUpdate", u"Not available");
  return FALSE;
}

BOOLEAN UpdateExternalEc(const UINT8 *Image, UINT32 Size, UINT8 PauseOnFailure) {
  (VOID)Image;
  (VOID)Size;
  (VOID)PauseOnFailure;
  TraceEnter("UpdateExternalEc");
  TraceExit("UpdateExternalEc", u"Not available");
  return FALSE;
}
