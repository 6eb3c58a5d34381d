// Typed extra data between the tool and the firmware (ZENTI 41h, 42h).
#pragma once

#include "uefi/base.h"

// Passes the block update's progress (block Index of Count) to the firmware;
// the first failure turns the reports off for the life of the driver.
BOOLEAN SMI_PassUpdateProgress(UINT32 Index, UINT32 Count);
// 1 when the firmware takes PFAT updates; asked once per driver life.
UINT8 IsSupportPfat();
