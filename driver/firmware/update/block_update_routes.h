// The block-update routes: a BIOS image laid out as a full ROM image in the
// UpdateBuffer, its kept blocks marked, protected and private data moved in
// when asked, then written block by block (ZENTI 15h), with the outcome told
// to the firmware through the OEM/ODM custom call.
#pragma once

#include "uefi/base.h"

// Shell mode; the shell update body announced the update (1Ah (1, 0)) before.
BOOLEAN FuncUpdate_via15h(const UINT8 *Image, UINT32 Size);
// Capsule mode: announces the update itself, and keeps a locked ME region.
BOOLEAN EfiUpdate_via15h(const UINT8 *Image, UINT32 Size);
