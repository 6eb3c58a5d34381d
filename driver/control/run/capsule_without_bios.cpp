// A capsule whose BIOS slot is empty updates one kind of component only:
// the ME sub-regions it carries, else the EC (in the EC region of the
// shared flash), else native ME, else the device firmware.
#include "base/log.h"
#include "control/run/capsule_components.h"
#include "control/run/ec_region_update.h"
#include "firmware/components/device_firmware.h"
#include "firmware/components/external_ec_update.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/platform/flash_complete.h"
#include "module_state.h"

namespace {

constexpr CHAR8 kWithoutBiosName[] = "UpdateBinaryWithoutBios";

BOOLEAN Finish(BOOLEAN Written, const CHAR16 *Reason) {
  if (Written)
    SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_PARTIAL);
  else
    SetStatus_16h(COMPLETE_ACTION_RETURN_TO_OS, COMPLETE_STATUS_AP_TERMINATED);
  TraceExit(kWithoutBiosName, Reason);
  return Written;
}

// The type of a component whose write failed; a success leaves it as it was.
BOOLEAN Failed(UINT8 UpdateType, const CHAR16 *Reason) {
  SetUpdateType(UpdateType);
  return Finish(FALSE, Reason);
}

BOOLEAN HasSubRegion() {
  for (const CapsuleSubRegion &SubRegion : kCapsuleSubRegions)
    if (IsSlotPacked(SubRegion.Slot)) return TRUE;
  return FALSE;
}

// Each sub-region the capsule carries, in order; the first failure ends it.
BOOLEAN UpdateSubRegions() {
  for (const CapsuleSubRegion &SubRegion : kCapsuleSubRegions) {
    if (!IsSlotPacked(SubRegion.Slot)) continue;
    LogMessage(LogLevelDetail, SubRegion.WithoutBiosLine);
    SetUpdateType(SubRegion.UpdateType);
    if (!WriteCapsuleSubRegion(SubRegion)) return Finish(FALSE, u"Update failed");
  }
  return Finish(TRUE, u"Update ISH/PDT/IOM/MGPHY/TBT");
}

// The EC image over the EC region of the flash descriptor's map.
BOOLEAN UpdateEcRegion() {
  LogMessage(LogLevelDetail, u"Update EC without BIOS\r\n");
  ImageSlot *Slot = GetImageSlot(ImageSlotId::Ec);
  const UINT8 *Image = GetImageSlotData(Slot);
  if (!SMI_GetExternalRegionMap(NULL, 0)) return Failed(UpdateTypeEc, u"Get Intel region map failed");
  if (!IsEcAllowToUpdate(Image, Slot->DataSize)) return Failed(UpdateTypeEc, u"EC not allow to update");
  if (!UpdateExternalEc(Image, Slot->DataSize, 1)) return Failed(UpdateTypeEc, u"Update EC failed");
  return Finish(TRUE, u"Update EC Only");
}

BOOLEAN UpdateNativeMeOnly() {
  LogMessage(LogLevelDetail, u"Update Native ME only\r\n");
  if (!WriteCapsuleNativeMe()) return Failed(UpdateTypeNativeMe, u"Update Native ME failed");
  return Finish(TRUE, u"Update Native ME Only");
}

BOOLEAN UpdateDeviceFirmwareOnly() {
  LogMessage(LogLevelDetail, u"Update Device Firmware only\r\n");
  ImageSlot *Slot = GetImageSlot(ImageSlotId::DeviceFw);
  if (!UpdateAllDeviceFirmware(GetImageSlotData(Slot), Slot->DataSize))
    return Finish(FALSE, u"Update device firmware failed");
  return Finish(TRUE, u"Update Device Firmware Only");
}

}  // namespace

BOOLEAN UpdateBinaryWithoutBios() {
  TraceEnter(kWithoutBiosName);
  if (HasSubRegion()) return UpdateSubRegions();
  if (IsSlotPacked(ImageSlotId::Ec)) return UpdateEcRegion();
  if (IsSlotPacked(ImageSlotId::Me)) return UpdateNativeMeOnly();
  if (IsSlotPacked(ImageSlotId::DeviceFw)) return UpdateDeviceFirmwareOnly();
  return Finish(FALSE, u"Not supported binary");
}
