// The two vendor identities: the host bridge's PCI subsystem vendor and the
// platform vendor, which the firmware's 10h answer replaces.
#include "base/log.h"
#include "firmware/transport/pci_config.h"
#include "firmware/platform/platform_status.h"
#include "firmware/platform/platform_status_state.h"

namespace {

constexpr UINT8 kSubsystemVendorRegister = 0x2C;

UINT16 PciSubsystemVendorId = VENDOR_ID_DEFAULT;

}  // namespace

BOOLEAN ReadSubsystemVendorId(UINT16 *VendorId) {
  UINT32 Value = 0;
  if (!ReadPciValue(0, 0, 0, kSubsystemVendorRegister, &Value)) return FALSE;
  PciSubsystemVendorId = static_cast<UINT16>(Value);
  // A later run of the same load keeps the firmware's answer.
  if (!VendorIdFromFirmware) CurrentPlatformStatus.PlatformVendorId = PciSubsystemVendorId;
  if (VendorId != NULL) *VendorId = PciSubsystemVendorId;
  return TRUE;
}

BOOLEAN IsPlatformVendor(UINT16 VendorId) { return CurrentPlatformStatus.PlatformVendorId == VendorId; }

BOOLEAN IsPciSubsystemVendor(UINT16 VendorId) { return PciSubsystemVendorId == VendorId; }

UINT16 GetPlatformVendorId() { return CurrentPlatformStatus.PlatformVendorId; }

VOID ResetVendorIdentityAtLoad() {
  PciSubsystemVendorId = VENDOR_ID_DEFAULT;
}
