// Writing the BIOS flash through the firmware (ZENTI 15h).
#pragma once

#include "uefi/base.h"

struct RomWriteRequest {
  UINT32 FlashAddress;  // physical address in the flash window below 4 GB
  UINT32 Size;
  const VOID *Data;
};

struct RomWriteAnswer {
  UINT8 Status;   // of the last soft SMI; FFh when none was made
  UINT8 Skipped;  // 1 when the firmware declined the block (29h)
};

// TRUE on 00h and on 29h (the firmware declines this block; not retried).
// Answer may be NULL.
BOOLEAN Zenti_15h(const RomWriteRequest *Request, RomWriteAnswer *Answer);
