#include "control/run/capsule_flash.h"

#include "control/checks/ac_warning.h"
#include "control/checks/auto_wakeup.h"
#include "control/checks/common_flash_permit.h"
#include "control/checks/platform_check.h"
#include "control/checks/power_check.h"
#include "control/config/settings_walker.h"
#include "control/config/override_variables.h"
#include "control/config/platform_ini.h"
#include "control/options/log_options.h"
#include "control/options/region_options.h"
#include "control/output/banner.h"
#include "control/output/capsule_progress.h"
#include "base/console.h"
#include "base/log.h"
#include "base/timing.h"
#include "control/run/capsule_components.h"
#include "control/run/run_configuration.h"
#include "base/run_mode.h"
#include "control/run/run_setup.h"
#include "control/run/update_checks.h"
#include "firmware/components/device_firmware.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/ec_part_size.h"
#include "firmware/components/extra_data.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/images/pfat_image.h"
#include "firmware/update/pfat_flash.h"
#include "firmware/platform/bios_parameters.h"
#include "firmware/platform/common_flash.h"
#include "firmware/platform/factory_copy.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/ini_config_to_bios.h"
#include "firmware/platform/platform_status.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/update/block_update_routes.h"
#include "image_slots.h"
#include "state_lifetimes.h"

namespace {

constexpr CHAR8 kCapsuleFlashName[] = "UefrUzuviMain";

BOOLEAN FailCapsuleRun(const CHAR16 *Reason) {
  SetStatus_16h(COMPLETE_ACTION_RETURN_TO_OS, COMPLETE_STATUS_AP_TERMINATED);
  TraceExit(kCapsuleFlashName, Reason);
  return FALSE;
}

const UINT8 *SlotData(ImageSlotId Id) { return GetImageSlotData(GetImageSlot(Id)); }
UINT32 CapsuleSlotSize(ImageSlotId Id) { return GetImageSlot(Id)->DataSize; }

// The override variable a shell run left, else the capsule's own INI slot.
// Without either a capsule that carries no BIOS goes on with the defaults.
BOOLEAN LoadCapsuleConfiguration() {
  if (GetIniOverrideVariable() || LoadConfigFromCapsule() || IsBiosImageEmpty()) return TRUE;
  PrintScreenMessage(u"Error:\r\nLoad ini config failed!\r\n");
  return FALSE;
}

// The settings and the parameter words the firmware is told about; their
// results do not change the run.
VOID DumpAndPassSettingsAndParameters() {
  DumpIniSettings();
  SMI_PassIniConfigToBios();
  PassParamForBiosReference();
  PassParameterStringToBios();
}

// The regions to write; an OEM ME file replaces the ME region of the image.
VOID SelectRegions() {
  SetRegionSetting();
  if (IniSettings.UpdateOEMME.MEFileName[0] == 0) return;
  LogMessage(LogLevelDetail,
             u"[UpdateOEMME] has specified a ME file. Disable the [Region] ME setting when it is raised.\r\n");
  ClearMeRegionSetting();
}

BOOLEAN IsMovementOrBvdtMapOn() {
  return IniSettings.ForceFlash.UseBvdtRomMap == 1 || IniSettings.Others.EnablePrivateRegionMovement == 1 ||
         IniSettings.Others.EnableProtectionRegionMovement == 1;
}

// The BIOS image's identity and the firmware's word on it, before anything
// is written. NULL, or the reason the run ends.
const CHAR16 *CheckBiosImage() {
  const UINT8 *Bios = SlotData(ImageSlotId::Bios);
  const UINT32 BiosSize = CapsuleSlotSize(ImageSlotId::Bios);
  if (!LoadBvdtRegionMap(Bios, BiosSize) && IsMovementOrBvdtMapOn()) {
    PrintScreenMessage(u"Error: Get BVDT ROM map failed\r\n");
    PauseWithHookPoint();
    return u"Get BVDT ROM map filed";
  }
  if (!SetBvdtInfo_FD(Bios, BiosSize)) return u"Get BVDT info from input image failed";
  ShowBiosModelAndVersionUefi();
  if (IniSettings.CommonFlash.EnableCommonFlash == 1) {
    if (!FuncCommonFlash()) return u"Common flash feature failed";
    // A refusal ends the capsule run as it ends the shell run.
    if (!CheckCommonFlashPermit()) return u"CommonFlash not allow to flash";
  }
  if (IsSlotPacked(ImageSlotId::Ec)) {
    if (!SMI_CheckEcPartSize(CapsuleSlotSize(ImageSlotId::Ec))) return u"EC size check failed";
    if (!SetEcDataBuffer(SlotData(ImageSlotId::Ec), CapsuleSlotSize(ImageSlotId::Ec))) return u"Keep EC data failed";
  }
  return NULL;
}

// The ME sub-regions and native ME, before the BIOS. Only a sub-region that
// fails ends the run.
const CHAR16 *UpdateComponentsBeforeBios() {
  for (const CapsuleSubRegion &SubRegion : kCapsuleSubRegions)
    if (IsSlotPacked(SubRegion.Slot) && !WriteCapsuleSubRegion(SubRegion)) return SubRegion.FailureReason;
  if (IsSlotPacked(ImageSlotId::Me) && !WriteCapsuleNativeMe())
    LogMessage(LogLevelDetail, u"Update Native ME failed, continue to update BIOS\r\n");
  return NULL;
}

// PFAT platforms take only a PFAT image (the two PFAT slots), flashed as a
// whole (*PfatFlashed); others the block update. NULL, or the reason the run
// ends.
const CHAR16 *UpdateBios(BOOLEAN *PfatFlashed) {
  const UINT8 *Bios = SlotData(ImageSlotId::Bios);
  const UINT32 BiosSize = CapsuleSlotSize(ImageSlotId::Bios);
  *PfatFlashed = FALSE;
  if (!IsSupportPfat()) return EfiUpdate_via15h(Bios, BiosSize) ? NULL : u"Update BIOS failed";
  if (!IsPfatImagePacked()) {
    PrintScreenMessage(
        u"It only supports to flash PFAT BIOS on current platform.\r\nThe image to be updated is not a PFAT BIOS.\r\n");
    return u"Update BIOS failed";
  }
  LogMessage(LogLevelDetail, u"Embedded PFAT Image\r\n");
  if (!FlashPfatImage(Bios, BiosSize, SlotData(ImageSlotId::PfatHeader), CapsuleSlotSize(ImageSlotId::PfatHeader),
                      SlotData(ImageSlotId::PfatCertificate), CapsuleSlotSize(ImageSlotId::PfatCertificate)))
    return u"Update PFAT failed";
  *PfatFlashed = TRUE;
  return NULL;
}

// After the block update: the factory copy restored, then the device
// firmware of its slot and the EC. NULL, or the reason the run ends.
const CHAR16 *RestoreFactoryCopyThenUpdateDeviceFirmwareAndEc() {
  if (IniSettings.FactoryCopy.Restore == 1) {
    if (!FuncZenti_49h()) {
      PrintScreenMessage(
          u"Flash process will be terminated!\r\nRestoring factory copy failed.\r\nIt may cause by onboard BIOS "
          u"doesn't support the ZENTI interface of factory copy restore.\r\nPlease contact OEM BIOS engineer to add "
          u"the feature.\r\n\r\nPress any key to end flash process.\r\n");
      PauseWithHookPoint();
      return u"Factory copy restore failed";
    }
    DelayMilliseconds(100);
  }
  if (IsSlotPacked(ImageSlotId::DeviceFw)) {
    LogMessage(LogLevelKey, u" Device Firmware Found\r\n");
    if (!UpdateAllDeviceFirmware(SlotData(ImageSlotId::DeviceFw), CapsuleSlotSize(ImageSlotId::DeviceFw)))
      return u"Update device firmware failed";
  } else {
    LogMessage(LogLevelKey, u" Device Firmware NOT Found\r\n");
  }
  if (!UefiUpdateEc()) {
    PauseWithHookPoint();
    return u"Update EC failed";
  }
  return NULL;
}

}  // namespace

BOOLEAN EFIAPI UefrUzuviMain() {
  TraceEnter(kCapsuleFlashName);
  SetUefiMode(FlashRunModeCapsule);
  ResetRunState();
  UINT16 VendorId = 0;
  ReadSubsystemVendorId(&VendorId);
  InitialIniConfig();

  if (!Initialize()) return FailCapsuleRun(u"Initialize failed");
  if (!LoadCapsuleConfiguration()) return FailCapsuleRun(u"Load ini config failed");
  InitLogSetting();
  GetCommandOverrideVariable();
  if (!CallingNecessarySmi()) return FailCapsuleRun(u"Calling necessary ZENTI failed");
  DumpAndPassSettingsAndParameters();

  ShowAcWarning(IniSettings.AC_Adapter.SecurityAcWarning);
  ShowCapsuleUtilityBanner(1);
  InitBinaryCapsuleUpdateProgress();
  if (IsBiosImageEmpty()) {
    const BOOLEAN Result = UpdateBinaryWithoutBios();
    TraceExit(kCapsuleFlashName);
    return Result;
  }

  SelectRegions();
  if (!PlatformVendorRules().CapsuleRunSkipsPowerCheck && !CheckPowerStatus())
    return FailCapsuleRun(u"Power check failed");
  ShowCapsuleLoadingLines();
  if (const CHAR16 *Reason = CheckBiosImage()) return FailCapsuleRun(Reason);
  if (const CHAR16 *Reason = UpdateComponentsBeforeBios()) return FailCapsuleRun(Reason);

  InitRomCapsuleUpdateProgress();
  if (!SpecificCheckByBios(SlotData(ImageSlotId::Bios), CapsuleSlotSize(ImageSlotId::Bios))) {
    PrintScreenMessage(u"Not allow flash.\nBoot Guard version verification failed.\r\n");
    return FailCapsuleRun(u"Not allow flash");
  }
  BOOLEAN PfatFlashed = FALSE;
  if (const CHAR16 *Reason = UpdateBios(&PfatFlashed)) return FailCapsuleRun(Reason);
  if (PfatFlashed) {
    // The PFAT flash ends the run: it reported the completion itself.
    TraceExit(kCapsuleFlashName, u"Update PFAT Success");
    return TRUE;
  }
  if (const CHAR16 *Reason = RestoreFactoryCopyThenUpdateDeviceFirmwareAndEc()) return FailCapsuleRun(Reason);

  if (IniSettings.AutoWakeup.Flag == 1) SetAutoWakeup(IniSettings.AutoWakeup.interval);
  UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_COMPLETE, 0);
  PrintScreenMessage(u"\r\n                           Update Progress: Completed\r\n");
  PauseIfRequested();
  TraceExit(kCapsuleFlashName);
  return TRUE;
}
