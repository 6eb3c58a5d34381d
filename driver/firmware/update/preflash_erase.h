// The [PreFlash] erase: one region of the flash, found by its type, written
// with FFh before the blocks of an update pass.
#pragma once

#include "firmware/layout/block_table.h"
#include "uefi/base.h"

// Erases the first region of the type (whole ROM map first, then the
// protection regions) block by block through SMI_WriteRom, so blocks that
// read FFh already are not written. A type the platform does not report,
// and NV storage on a secure-boot platform, are passed over (TRUE).
BOOLEAN EraseRegionByDataType(UINT8 Type, const BlockEntry *Table);
