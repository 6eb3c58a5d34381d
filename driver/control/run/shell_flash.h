// The shell-mode flash run.
#pragma once

#include "uefi/base.h"

// By-name export: TRUE when the run finished (also for help and query
// commands), FALSE on any failure, after which the completion is "Return To
// OS" with "AP Terminated".
BOOLEAN EFIAPI ShellFlashMain();
