// One EC write through the firmware (ZENTI 20h): a block of the kept EC
// image, its index and the action the firmware takes after the last block.
#pragma once

#include "uefi/base.h"

struct EcWriteRequest {
  const UINT8 *Data;
  UINT32 Size;       // EDI
  UINT8 BlockIndex;  // CH
  UINT8 Action;      // CL
};

// Status (may be NULL) receives the last answer.
BOOLEAN Zenti_20h(const EcWriteRequest *Request, UINT8 *Status);
// Block Index of the kept EC image, BlockSize bytes (zeros past the image's
// end); the last block carries the vendor's after-flash action.
BOOLEAN SMI_WriteEc(UINT8 Index, UINT32 BlockSize, UINT8 LastBlock);
// With [UpdateEC] Action_20h, the common flash answer in force and a vendor
// whose rules say so: *Action from the flash-complete action (shutdown 5, reboot 1,
// otherwise 0) and TRUE. Otherwise FALSE and *Action is left alone.
BOOLEAN GetEcWriteLastAction(UINT8 *Action);
