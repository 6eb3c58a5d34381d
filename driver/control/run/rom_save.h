// The ROM save of "-g": the whole flash, read block by block through the
// firmware, written to a file.
#pragma once

#include "uefi/base.h"

// Reads the ROM and writes it to the file. The file is checked up front
// (without emptying one that exists) and written only after the whole ROM
// was read, so a failed read leaves no new file and an old one as it was.
BOOLEAN SaveRomToFile(const CHAR16 *FileName);

// Reads the ROM, block by block with its progress line, into a new buffer of
// the ROM size handed out through Buffer (the caller frees it with
// FreeMemory) and its size through Size; either may be NULL.
BOOLEAN ReadWholeRom(VOID **Buffer, UINT32 *Size);
