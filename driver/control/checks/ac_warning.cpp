#include "control/checks/ac_warning.h"

// The banner is not drawn yet.
VOID ShowAcWarning(const CHAR8 *Key) { (VOID)Key; }
