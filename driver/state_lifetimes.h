// The driver's module state has two lifetimes. Each module variable belongs
// to one of them; a module keeps its own variables (under the names they are
// known by) with a small reset, and these two resets call those of every
// module.
//
// Per driver load: everything the driver keeps, from the settings record and
// the option values to the firmware's one-time answers, the tracked memory and
// the image slot table, lives from the entry point to the unload. In the UEFI
// build a load starts from the image's own data; the host build links the
// driver once per process, so a later load there starts fresh only through
// ResetLoadState, which the unload handler calls last, once the memory of the
// load is freed (only the copy that holds the engine: a second copy shares
// the first one's state).
//
// Per run: what a flash run starts from whichever run of the load it is (the
// command flags and option words, the pass-to-firmware tables, the customize
// data list, the once-per-run firmware answers of 13h and 17h). Both mains
// call ResetRunState as their first step after setting the run mode; what the
// driver keeps for its whole load stays untouched by it.
#pragma once

#include "uefi/base.h"

VOID ResetLoadState();
VOID ResetRunState();
