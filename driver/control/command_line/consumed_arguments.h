// Arguments that the pre-passes took as the values of their options
// ("-OemCus CUS01", "-extrFD OUT"): the join of the command line passes over
// them. The front end's list itself is left as it is.
#pragma once

#include "uefi/base.h"

// Forgets every mark (at the start of each argument parse).
VOID ClearConsumedArguments();
// FALSE when the index cannot be marked.
BOOLEAN MarkArgumentConsumed(UINT32 Index);
BOOLEAN IsArgumentConsumed(UINT32 Index);
