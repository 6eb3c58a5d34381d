// Opening the ZENTI channel: the SMI command value (after "$ZENTI" in the
// legacy area), the SMI command port (the FACP's SMI_CMD field) and the
// firmware's reserved memory (83h, else the ACPI ZENT table).
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 ZENTI_SIGNATURE_AREA = 0xE0000;
inline constexpr UINT32 ZENTI_SIGNATURE_AREA_SIZE = 0x20000;

// The byte after the first "$ZENTI" on a 16-byte step of the 128 KB from
// E0000h; EFh when there is none.
UINT8 GetSmiMainFunctionNumberFromPhysicalMemory();
// Sets the command value and the port; FALSE (with a console line) when
// there is no FACP or its SMI_CMD is 0.
BOOLEAN FindSMICommandPort();
// Opens the channel once per driver life; later calls answer TRUE at once.
BOOLEAN InitialSmi();
BOOLEAN InitReserveMemoryFromZenti();
BOOLEAN InitReserveMemoryFromAcpi();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetSmiDiscoveryAtLoad();
