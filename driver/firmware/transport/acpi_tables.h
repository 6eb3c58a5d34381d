// The ACPI walk: RSDP from the configuration table, RSDT, and the tables the
// driver reads (FACP for the SMI command port, the DSDT's OEM ID, ZENT for
// the firmware's reserved command buffer).
#pragma once

#include "uefi/protocols/acpi.h"
#include "uefi/system_table.h"

inline constexpr UINT32 ACPI_FACP_DSDT_OFFSET = 40;
inline constexpr UINT32 ACPI_FACP_SMI_CMD_OFFSET = 48;
inline constexpr UINT32 ACPI_ZENT_SIZE_OFFSET = 40;
inline constexpr UINT32 ACPI_ZENT_ADDRESS_OFFSET = 48;
inline constexpr UINT32 ACPI_ZENT_MINIMUM_LENGTH = 52;  // through the address field

// The RSDP of the configuration table, the ACPI 2.0 entry preferred; NULL
// when there is none.
VOID *GetRsdpFromConfigurationTable(const EFI_SYSTEM_TABLE *SystemTable);
// The RSDT at RSDP offset 16 (the XSDT is not used); NULL for a NULL RSDP or
// address 0.
EFI_ACPI_DESCRIPTION_HEADER *GetRsdtFromRsdp(const VOID *Rsdp);
BOOLEAN IsSameGuid(const EFI_GUID *First, const EFI_GUID *Second);
// The FACP's 32-bit address (0 when there is none).
BOOLEAN GetFacpTableAddress(UINT32 *Address);
// The DSDT's OEM ID is the OemZ platform's.
BOOLEAN IsOemZPlatform();
// A pool copy of the ZENT table (the caller frees it with FreeMemory) and
// its length. A ZENT table too short for its fields counts as absent.
BOOLEAN GetAcpiZentTable(UINT8 **Table, UINT32 *Length);
