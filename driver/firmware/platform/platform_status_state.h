// The module records of the platform status, shared with the vendor identity.
#pragma once

#include "firmware/platform/platform_status.h"

extern PlatformStatus CurrentPlatformStatus;
// Set once the firmware's 10h answer named the vendor: from then on a PCI
// read no longer replaces it.
extern UINT8 VendorIdFromFirmware;
