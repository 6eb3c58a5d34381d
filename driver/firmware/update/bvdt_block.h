// Where the flash holds the version table ("$BVDT"): the first OEM-data
// region of the whole ROM map whose flash contents hold it.
#pragma once

#include "uefi/base.h"

// Start and size of that region (each out may be NULL); FALSE when there is
// none or the map or a read failed.
BOOLEAN FindBvdtBlock(UINT32 *Address, UINT32 *Size);
