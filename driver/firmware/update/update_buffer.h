// The UpdateBuffer of the 15h routes: the ROM-layout image a block-update
// pass writes, byte k for flash address RomBase + k.
#pragma once

#include "uefi/base.h"

// ROM size + 4096 zero bytes, replacing (and freeing) the buffer of an
// earlier route call; NULL when memory runs out. Kept for the run.
UINT8 *AllocateUpdateBuffer();
// The buffer in force; NULL before the first route call.
UINT8 *GetUpdateBuffer();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetUpdateBufferAtLoad();
