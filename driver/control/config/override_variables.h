// Variables that carry the shell run's platform.ini text and command line
// over to a later capsule run.
#pragma once

#include "uefi/base.h"

// Keeps a copy of the joined command line for the "FlashCommand" variable,
// with the values of "-p=" and "-pwd:" masked.
VOID SaveCommandLine(const CHAR16 *Text);
// The kept copy and its size in bytes (terminator included); NULL and 0
// until a line was saved.
const CHAR16 *GetSavedCommandLine(UINT32 *Size);

// Deletes one override variable (vendor GUID of both); TRUE also when it
// does not exist.
BOOLEAN ClearOverrideVariable(const CHAR16 *Name);
// The shell run deletes both at its start, once the firmware channel is open.
VOID ClearIniOverrideVariable();
VOID ClearCommandOverrideVariable();
// Before a secure capsule goes to the firmware: the installed platform.ini
// text (Text NULL, Size 0) as "FlashINISettings", the saved command line
// (Data NULL, Size 0) as "FlashCommand".
VOID SetIniOverrideVariable(const CHAR8 *Text, UINT32 Size);
VOID SetCommandOverrideVariable(const VOID *Data, UINT32 Size);
