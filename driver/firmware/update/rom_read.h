// Reading the BIOS flash through the firmware (ZENTI 14h), and the "ME
// locked" state that reads leave behind for the rest of the driver's life.
#pragma once

#include "uefi/base.h"

struct RomReadRequest {
  UINT32 FlashAddress;  // physical address in the flash window below 4 GB
  UINT32 Size;
};

struct RomReadAnswer {
  UINT8 Status;       // of the last soft SMI; FFh when none was made
  UINT8 Locked;       // 1 when the last status was 2Ah (ME region locked)
  VOID *Destination;  // Size bytes; receives buffer 1 whatever the status
};

// TRUE on 00h and on 2Ah (locked). The first 2Ah since load is tried once
// more; every later one ends the read at once.
BOOLEAN Zenti_14h(const RomReadRequest *Request, RomReadAnswer *Answer);

// Reads Size bytes at Address into Destination (or nowhere when NULL). A read
// that the locked ME region refused still answers TRUE, with whatever the
// firmware left; *ReadLocked (when given) says whether this read was refused.
BOOLEAN SMI_ReadRom(UINT32 Address, UINT32 Size, VOID *Destination, BOOLEAN *ReadLocked = NULL);

// TRUE once any ROM read since load met the locked ME region.
BOOLEAN IsRomReadLocked();

// A range in ROM-block-size pieces (one soft SMI each), so that no single
// read outgrows the physical buffer.
BOOLEAN ReadRomInChunks(UINT32 Address, UINT32 Size, VOID *Destination);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRomReadAtLoad();
