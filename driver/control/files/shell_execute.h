// Running a shell command line through the front end.
#pragma once

#include "uefi/base.h"

// The front end's function that runs one shell command line to its end; its
// result is not used.
typedef EFI_STATUS(EFIAPI *SHELL_EXECUTE_CALLBACK)(CHAR16 *CommandLine);

// By-name export.
VOID EFIAPI SetShellExecuteCallback(SHELL_EXECUTE_CALLBACK Callback);
SHELL_EXECUTE_CALLBACK GetShellExecuteCallback();
// Runs the command line through the callback; FALSE (with a message) when the
// front end set none.
BOOLEAN ExecuteShellCommand(const CHAR16 *CommandLine);
// Runs a script of the current directory by its full path in the shell's
// form ("fs0:\TOOLS\NAME"), so the shell runs the file just written whatever
// its search path holds; FALSE when the front end set no callback.
BOOLEAN ExecuteShellScript(const CHAR16 *FileName);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetShellExecuteAtLoad();
