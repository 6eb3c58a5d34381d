// The two calls that hand settings and parameters to the firmware.
#include "control/output/log.h"
#include "firmware/platform/bios_parameters.h"

// 1Dh and 19h are not sent yet; their callers do not look at the result.
BOOLEAN SMI_PassIniConfigToBios() {
  TraceEnter("SMI_PassIniConfigToBios");
  TraceExit("SMI_PassIniConfigToBios", u"Not sent");
  return FALSE;
}

BOOLEAN PassParameterStringToBios() {
  TraceEnter("PassParameterStringToBios");
  TraceExit("PassParameterStringToBios", u"Not sent");
  return FALSE;
}
