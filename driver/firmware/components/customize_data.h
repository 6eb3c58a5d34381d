// Customize data of the "-edt" option (types 04h to 0Ch).
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 EDT_COMMAND_SLOTS = 9;
inline constexpr UINT32 EDT_COMMAND_CHARS = 128;  // terminator included

// Syntax of one "-edt" token given without its prefix ("edt4s:TEXT"):
// type code 4-9 or a-c, format code "f:", "s:", "w:" or "dw:".
BOOLEAN CheckEdtCommand(CHAR16 *Token);
// Checks the token and keeps it (first six characters lower-cased) in the
// next free slot; FALSE when the syntax is wrong, the token does not fit a
// slot, or every slot is taken.
BOOLEAN AddEdtCommand(const CHAR16 *Token);

UINT32 GetEdtCommandCount();
const CHAR16 *GetEdtCommand(UINT32 Index);

// The customize-data list of a run: emptied at the start of a shell run,
// its data released by EndProgram.
VOID ResetCustomizeDataList();
VOID FreeCustomizeData();
// "-edt": writes every kept command's data; FALSE at the first failure.
BOOLEAN FuncCommand_edt();
