// Console output and key waits. Every user-visible text goes through
// PrintScreenMessage.
#pragma once

#include "uefi/base.h"

// printf to the console: the CR of each CR LF in the format is dropped (the
// formatter writes every LF as CR LF), at most 2047 characters, written in
// pieces of 300 characters.
void PrintScreenMessage(const CHAR16 *Format, ...);

// New tracked block of centred rows of Width characters, each ending in LF
// in its last column; lines are cut to Width - 1 characters. Empty lines
// vanish. The caller frees it with FreeMemory. NULL for NULL text.
CHAR16 *CenterTextLines(UINT16 Width, const CHAR16 *Text);

// Busy-waits on the console input for one key: its character, 0 for keys
// with only a scan code or when the read fails.
CHAR16 WaitForKeyStroke();
CHAR16 WaitAnyKey();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetConsoleAtLoad();
