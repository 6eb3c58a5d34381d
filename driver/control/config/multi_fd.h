// [MULTI_FD]: entries whose hardware condition picks the image file of the
// run. An entry is "TYPE,condition fields,FD[,ME[,Cfg]]"; the first of
// FD#01 .. FD#99 whose condition holds names the file.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 MULTI_FD_FILE_NAME_CHARS = 40;  // terminator included

// [MULTI_FD] Flag of the run's settings.
UINT8 IsMultiFdEnabled();
// TRUE when an entry's condition holds; its names are then kept.
BOOLEAN IsCondi_match();
// The FD name of the matched entry (empty when none matched); nothing for
// NULL. Name has room for MULTI_FD_FILE_NAME_CHARS characters. The entry's
// ME and Cfg names are only logged.
VOID GetMultiFdFileName(CHAR16 *Name);

// One entry: TRUE when its condition holds and it names an FD file.
BOOLEAN ParseMultiFdEntry(const CHAR8 *Entry);

// The conditions. Each reads its fields from Entry at the fixed index right
// after its TYPE and comma, and sets *Position just after its last field
// (when all were there). No port, register or address is read unless every
// field is valid. TRUE when the condition holds.
BOOLEAN IsMatch_IO(const CHAR8 *Entry, UINT16 *Position);
BOOLEAN IsMatch_PCI(const CHAR8 *Entry, UINT16 *Position);
BOOLEAN IsMatch_MEMORY(const CHAR8 *Entry, UINT16 *Position);
BOOLEAN IsMatch_ID(const CHAR8 *Entry, UINT16 *Position);
BOOLEAN IsMatch_MPCIIO(const CHAR8 *Entry, UINT16 *Position);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetMultiFdAtLoad();
