// The module records behind the physical buffers, shared by the page-mode
// and the reserved-mode code.
#pragma once

#include "firmware/transport/smi_buffers.h"

struct SmiBufferState {
  SmiPhysicalBuffer Buffer1;
  SmiPhysicalBuffer Buffer2;
  SmiPhysicalBuffer Capsule;
  UINT8 ReservedMemoryInUse;  // set once, never cleared
  UINT32 ReservedMemoryBase;
  UINT32 ReservedMemorySize;
  UINT8 ImageBufferNamed;
  UINT32 FirmwareImageBufferAddress;
  UINT32 FirmwareImageBufferSize;
  UINT32 SavedSmiBufferSizes[2];
  UINT8 CommandBufferArranged;
  UINT8 ImageBufferArranged;
};

extern SmiBufferState SmiBuffers;

// Frees a page buffer and zeroes its record.
VOID FreeSmiBuffer(SmiPhysicalBuffer *Buffer);
