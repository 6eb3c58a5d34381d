// The directory put in front of every file name.
#pragma once

#include "uefi/base.h"

// By-name export: the front end's current directory in the shell's form
// ("fs0:\TOOLS"); kept as ".\TOOLS\" (relative to the volume's root).
VOID EFIAPI SetCurrentDirectory(const CHAR16 *Path);
const CHAR16 *GetCurrentDirectory();
// The same as the front end gave it ("fs0:\TOOLS"): how the shell names it.
const CHAR16 *GetShellCurrentDirectory();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetCurrentDirectoryAtLoad();
