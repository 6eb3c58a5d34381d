// Device firmware updates (ZENTI 23h-25h) from a blob of device images.
#pragma once

#include "uefi/base.h"

// Every record of the blob, in order; FALSE at the first device that fails.
BOOLEAN UpdateAllDeviceFirmware(const UINT8 *Blob, UINT32 Size);
