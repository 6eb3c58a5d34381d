// The register-level soft-SMI routine as the host build provides it. The
// block is the driver's: six UINT32, EAX, EBX, ECX, EDX, ESI, EDI. (The
// driver declares the same symbol with its own block type; include this from
// simulator code and simulator tests only.)
#pragma once

#include "uefi/base.h"

extern "C" void EFIAPI InvokeZentiSmi(void *Block);
// Asked by the driver before each copy into a physical buffer: TRUE (1) when
// the simulated firmware's handler has a failed copy injected for it.
extern "C" uint8_t EFIAPI ZentiBufferCopyRefused(void);
