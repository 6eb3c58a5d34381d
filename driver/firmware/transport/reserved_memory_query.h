// ZENTI 83h: the memory the firmware reserves for the tool's command buffers
// (and optionally an image buffer).
#pragma once

#include "firmware/transport/smi_buffers.h"
#include "uefi/base.h"

#pragma pack(push, 1)
struct ZentiReservedMemoryAnswer {
  UINT32 Ecx;  // command buffer address
  UINT32 Edx;  // command buffer size
  UINT32 Esi;  // image buffer address
  UINT32 Edi;  // image buffer size
  UINT8 Status;
};
static_assert(sizeof(ZentiReservedMemoryAnswer) == 17);
#pragma pack(pop)

BOOLEAN Zenti_83h(ZentiReservedMemoryAnswer *Answer);
BOOLEAN FuncGetBiosReservedMemoryInfo();
// Asks once per driver life; every call hands out the kept answer.
BOOLEAN SMI_GetBiosReservedMemoryInfo(BiosReservedMemoryInfo *Info);
// The last 83h status is EFh, which it also is when 83h was never answered.
BOOLEAN IsZenti83hUnsupported();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetReservedMemoryQueryAtLoad();
