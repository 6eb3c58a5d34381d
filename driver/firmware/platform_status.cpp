#include "firmware/platform_status.h"

// Filled from the 10h answer once the firmware transport asks for it; until
// then the platform publishes no command filter.
static CommandFilterTable FilterTable = {};
static UINT8 CommandFilterPresent = 0;
static UINT16 PciSubsystemVendorId = 0x7A84;

BOOLEAN IsCommandFilterPresent() { return CommandFilterPresent; }

BOOLEAN GetCommandFilterTable(CommandFilterTable *Out) {
  if (Out == NULL) return FALSE;
  *Out = FilterTable;
  return TRUE;
}

BOOLEAN IsPciSubsystemVendor(UINT16 VendorId) { return PciSubsystemVendorId == VendorId; }
