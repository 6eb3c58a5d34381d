// The factory-copy restore (ZENTI 49h): after a capsule-mode block update
// with [FactoryCopy] Restore, the firmware restores its factory copy.
#pragma once

#include "uefi/base.h"

// Request and answer, in place in buffer 1.
struct RdiRecord {
  CHAR8 Signature[4];  // "$RDI"
  UINT32 Size;         // 16
  UINT8 Type;          // 04h
  UINT8 Subtype;       // FEh
  UINT32 Reserved;
  UINT16 Flags;  // sent as 0; bit 15 from the firmware: the type is not known
} __attribute__((packed));
static_assert(sizeof(RdiRecord) == 16);

inline constexpr UINT16 RDI_FLAG_TYPE_NOT_RECOGNISED = 0x8000;

// TRUE when the firmware took the request; the caller prints its failure.
BOOLEAN FuncZenti_49h();
