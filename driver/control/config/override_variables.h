// Variables that carry the shell run's platform.ini text and command line
// over to a later capsule run: stored before a secure capsule is handed to
// the firmware, read, applied and deleted by the capsule run.
#pragma once

#include "uefi/base.h"

inline constexpr const CHAR16 *kIniOverrideVariableName = u"FlashINISettings";
inline constexpr const CHAR16 *kCommandOverrideVariableName = u"FlashCommand";

// Keeps a copy of the joined command line for the "FlashCommand" variable,
// with the values of "-p=" and "-pwd:" masked.
VOID SaveCommandLine(const CHAR16 *Text);
// The kept copy and its size in bytes (terminator included); NULL and 0
// until a line was saved.
const CHAR16 *GetSavedCommandLine(UINT32 *Size);

// Deletes one override variable (vendor GUID of both); TRUE also when it
// does not exist.
BOOLEAN ClearOverrideVariable(const CHAR16 *Name);
// Reads one override variable into a new buffer (freed by the caller with
// FreeMemory) followed by at least 16 zero bytes; FALSE when there is none,
// it holds at most one byte, or it cannot be read.
BOOLEAN GetOverrideVariable(const CHAR16 *Name, VOID **Data, UINT32 *Size);
BOOLEAN SetOverrideVariable(const CHAR16 *Name, const VOID *Data, UINT32 Size);

// The shell run deletes both at its start, once the firmware channel is open.
VOID ClearIniOverrideVariable();
VOID ClearCommandOverrideVariable();

// TRUE when the section text (what follows its '[', Length characters, not
// terminated) begins with a name of a section that a capsule run may not take
// over (any case); the name is logged.
BOOLEAN IsExcludedIniSection(const CHAR8 *Text, UINT32 Length);
// Before a secure capsule goes to the firmware: the installed platform.ini
// text (Text NULL, Size 0) less the excluded sections as "FlashINISettings",
// the saved command line (Data NULL, Size 0) as "FlashCommand".
VOID SetIniOverrideVariable(const CHAR8 *Text, UINT32 Size);
VOID SetCommandOverrideVariable(const VOID *Data, UINT32 Size);

// The capsule run: loads "FlashINISettings" as its platform.ini text and
// deletes it; FALSE when none is stored or it is not a text.
BOOLEAN GetIniOverrideVariable();
// The capsule run: applies the options of "FlashCommand" that may override
// and deletes it; FALSE when none is stored or it is not a text.
BOOLEAN GetCommandOverrideVariable();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetOverrideVariablesAtLoad();
