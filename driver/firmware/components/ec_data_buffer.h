// The one EC image of a run, kept for the EC writes that follow.
#pragma once

#include "uefi/base.h"

// Replaces the kept copy by a copy of Size bytes of Image. FALSE for a NULL
// image with a size, or when memory runs out (no copy is then kept).
BOOLEAN SetEcDataBuffer(const VOID *Image, UINT32 Size);
UINT8 *GetEcDataBuffer();
UINT32 GetEcDataSize();
// Releases the copy; nothing when none is kept.
VOID FreeEcDataBuffer();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetEcDataBufferAtLoad();
