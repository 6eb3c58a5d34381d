// The front end's argument list (argument 0 is its own file name).
#pragma once

#include "uefi/base.h"

// By-name export: stores both; the list must stay valid for the run.
VOID EFIAPI SetCommandLineArgument(INT32 Count, CHAR16 **List);
UINT32 GetArgumentCount();
CHAR16 **GetArgumentList();

// TRUE when Argument is Word after '-' or '/', whole and without regard to
// case: how the pre-passes find their options before the parse.
BOOLEAN IsWholeOption(const CHAR16 *Argument, const CHAR16 *Word);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetCommandLineAtLoad();
