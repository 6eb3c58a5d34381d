#include "base/log.h"
#include "control/config/override_variables.h"

// Nothing is handed to a later capsule run yet: no capsule is ever handed
// over before the secure-capsule route is in place.

VOID SetIniOverrideVariable(const CHAR8 *Text, UINT32 Size) {
  (VOID)Text;
  (VOID)Size;
  TraceEnter("SetIniOverrideVariable");
  TraceExit("SetIniOverrideVariable", u"Not stored");
}

VOID SetCommandOverrideVariable(const VOID *Data, UINT32 Size) {
  (VOID)Data;
  (VOID)Size;
  TraceEnter("SetCommandOverrideVariable");
  TraceExit("SetCommandOverrideVariable", u"Not stored");
}
