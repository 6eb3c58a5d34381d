// OEM secure flash (ZENTI 4Ch): the whole NRX file checked and flashed by the
// firmware.
#pragma once

#include "uefi/base.h"

// 1 on an OEM secure platform; asked once per driver life.
UINT8 IsOemSecurePlatform();
// The NRX route of the shell update body.
BOOLEAN FuncUpdate_via4Ch(const UINT8 *File, UINT32 Size);
