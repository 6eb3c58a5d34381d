// What the firmware's platform status (ZENTI 10h) says about the platform,
// and the host bridge's vendor identity.
#pragma once

#include "uefi/base.h"

struct CommandFilterTable {
  UINT32 GroupCount;
  UINT8 Mask[16];
} __attribute__((packed));
static_assert(sizeof(CommandFilterTable) == 20);

BOOLEAN IsCommandFilterPresent();
BOOLEAN GetCommandFilterTable(CommandFilterTable *Out);
BOOLEAN IsPciSubsystemVendor(UINT16 VendorId);
