// Customize data of the "-edt" option (types 04h to 0Ch).
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 EDT_COMMAND_SLOTS = 9;
inline constexpr UINT32 EDT_COMMAND_CHARS = 128;  // terminator included

// Syntax of one "-edt" token given without its prefix ("edt4s:TEXT"):
// type code 4-9 or a-c, format code "f:", "s:", "w:" or "dw:".
BOOLEAN CheckEdtCommand(CHAR16 *Token);

// The format code of a token whose first six characters are lower-case.
enum class EdtFormat : UINT8 { File, String, Word, DoubleWord, Unknown };
EdtFormat GetEdtFormat(const CHAR16 *Token);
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
// The data of one kept token by its format code ("f:" a file of the current
// directory, "s:" the UTF-16 text, "w:" and "dw:" a hexadecimal value, 2 or 4
// bytes): a new allocation the caller frees. FALSE for an empty value, a
// file that cannot be read, or a value that is not hexadecimal.
BOOLEAN LoadEdtValue(const CHAR16 *Token, VOID **Data, UINT32 *Size);
// Writes customize data through 42h: one block up to 256 KB, else blocks of
// 64 KB; FALSE for more blocks than a block number can count.
BOOLEAN SMI_WriteCustomizeData(const VOID *Data, UINT32 Size);
// "-edt": announces and writes every kept command's data in order; FALSE at
// the first failure.
BOOLEAN FuncCommand_edt();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetEdtCommandsAtLoad();
