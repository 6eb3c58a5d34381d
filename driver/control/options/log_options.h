// The log switches of a run: the "-dbg" and "-sdbg" options and [Log_file].
#pragma once

#include "uefi/base.h"

// Pre-scan of the argument list for "-dbg" (file, level 4) and "-sdbg"
// (screen, level 4); sets the switches at once.
VOID ProcessDebugArgument();
// The switches of the run: an option that the pre-scan saw decides,
// [Log_file] of the loaded text (defaults when none) decides the rest.
BOOLEAN InitLogSetting();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetLogOptionsAtLoad();
