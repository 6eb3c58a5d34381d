// Fills the boot and runtime services tables with the simulated services.
#pragma once

#include "uefi/system_table.h"

namespace sim {

void FillBootServices(EFI_BOOT_SERVICES &table);
void FillRuntimeServices(EFI_RUNTIME_SERVICES &table);

// Sets a table header's signature, revision, size and CRC.
void SealTableHeader(EFI_TABLE_HEADER &header, uint64_t signature, uint32_t size);

}  // namespace sim
