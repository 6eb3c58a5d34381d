// [MULTI_FD]: entries whose condition picks the image file of the run.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 MULTI_FD_FILE_NAME_CHARS = 40;  // terminator included

// [MULTI_FD] Flag of the run's settings.
UINT8 IsMultiFdEnabled();
// TRUE when an entry's condition holds; its names are then kept.
BOOLEAN IsCondi_match();
// The FD name of the matched entry (empty when none matched); nothing for
// NULL. Name has room for MULTI_FD_FILE_NAME_CHARS characters.
VOID GetMultiFdFileName(CHAR16 *Name);
