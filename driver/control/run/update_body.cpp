/*
 * Runs the update body of a shell run. FuncUpd_Legacy reads the input image into InputImage and
 * InputSize, freeing the previous run's image first. It then applies the multi-SKU choice and the
 * region selection. From there it takes either one route that replaces the BIOS update (protect
 * area, EC only, external EC, native ME) or the BIOS path: limitation, Boot Guard and image-kind
 * checks, then "-e", or the platform check, confirmation, the OEM/ODM begin call and
 * RunUpdateRoute. ResetUpdateBodyAtLoad drops the image pointer without freeing it.
 */
#include "control/run/update_body.h"

#include "control/checks/ac_warning.h"
#include "control/output/banner.h"
#include "control/run/bios_region_image.h"
#include "control/command_line/command_table.h"
#include "control/command_line/option_values.h"
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "base/console.h"
#include "control/files/files.h"
#include "control/run/flash_confirm.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/options/address_range_option.h"
#include "control/options/region_options.h"
#include "control/checks/platform_check.h"
#include "control/run/update_checks.h"
#include "control/run/update_route.h"
#include "firmware/components/ec_commands.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/ec_part_size.h"
#include "firmware/components/ec_update.h"
#include "control/run/external_ec_command.h"
#include "firmware/components/extra_data.h"
#include "firmware/platform/flash_complete.h"
#include "control/run/native_me_command.h"
#include "firmware/images/multi_sku_capsule.h"
#include "firmware/images/nrx_image.h"
#include "firmware/platform/oem_odm_call.h"
#include "firmware/update/oem_secure_flash.h"
#include "firmware/images/packages.h"
#include "firmware/images/pfat_image.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/update/protect_area_flash.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/update/secure_flash.h"
#include "module_state.h"

namespace {

// The run's input image; it stays until the next run's body replaces it.
UINT8 *InputImage = NULL;
UINT32 InputSize = 0;

// Traces the body's exit with an optional reason and passes Result through.
BOOLEAN BodyEnd(BOOLEAN Result, const CHAR16 *Reason = NULL) {
  TraceExit("FuncUpd_Legacy", Reason);
  return Result;
}

// From the package, or the named file. Without a name (only "-nativeme:"
// was given) the image is empty.
BOOLEAN ReadInputImage(const CHAR16 *FileName) {
  // Releases the previous run's image before a new one is read.
  FreeMemory(&InputImage);
  InputSize = 0;
  if (IsPackage()) return GetInputImageFromPackage(&InputImage, &InputSize);
  // An empty name is allowed only when native ME is the whole command line; every other empty name
  // falls through to the file read and fails.
  if (FileName[0] == 0 && IsNativeMeOnlyCommandLine()) return TRUE;
  // Both a missing file and a failed read are reported as the FD file not being found.
  if (ReadFileToBuffer(FileName, reinterpret_cast<VOID **>(&InputImage), &InputSize)) return TRUE;
  ShowUtilityBanner(0);
  PrintScreenMessage(u"\r\n    Error:\r\n    the FD file not found. (%s)\r\n\r\n", FileName);
  return FALSE;
}

// An image of the BIOS region alone selects that region, also for a capsule
// run that takes this run's platform.ini text.
VOID SelectBiosRegionOfImage() {
  if (!IsBiosRegionOnlyImg(InputImage, InputSize)) return;
  SetBiosRegionCommand();
  IniSettings.Region.BIOS = 1;
  // Also written into the profile text, so settings handed on from that text carry the BIOS region
  // too.
  SetProfileString("Region", "BIOS", "1");
}

// "-ec" or "-ecp" without a BIOS image: the whole input is an EC image.
BOOLEAN UpdateEcOnly() {
  SetUpdateType(UpdateTypeEc);
  // The EC part size is checked and the EC buffer set before any EC update; if either fails, FALSE
  // is returned without setting the completion.
  if (!SMI_CheckEcPartSize(InputSize) || !SetEcDataBuffer(InputImage, InputSize)) return FALSE;
  // The argument is 1 for "-ec" and 0 for "-ecp".
  const BOOLEAN Result = UpdateEc(IsEcCommand() ? 1 : 0);
  // Sets "not given" completion for both action and status after the EC update, whatever its
  // result.
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_NOT_GIVEN);
  return Result;
}

// The image's model name and version, shown and checked; NULL or the reason.
const CHAR16 *CheckPlatform() {
  if (!SetBvdtInfo_FD(InputImage, InputSize)) {
    PrintScreenMessage(u"Error: Get image platform info failed.\r\n");
    // The image is released and its size zeroed on failure, so the failed image is not kept.
    FreeMemory(&InputImage);
    InputSize = 0;
    return u"Get image platform info failed";
  }
  ShowBiosModelAndVersion();
  PrintScreenMessage(u"\r\n");
  // NULL only when both the model/version read and the platform check pass.
  return Func_PlatformCheck(InputImage, InputSize) ? NULL : u"Platform check failed";
}

// The image kinds with checks of their own: PFAT and NRX.
BOOLEAN CheckImageKind() {
  // A secure platform with PFAT support takes only signed PFAT images. On other platforms an image
  // recognised as PFAT must pass the validity check, and a secure platform without PFAT support
  // skips both checks.
  if (IsSecurePlatform() && IsSupportPfat()) {
    if (!IsPfatSecureImage(InputImage, InputSize)) {
      PrintScreenMessage(
          u"Error:\r\nIt only supports to flash signed PFAT secure image on current platform.\r\nThe image to be updated "
          u"is not a valid PFAT secure image.\r\n");
      return FALSE;
    }
  } else if (!IsSecurePlatform() && ProcessPfatImage(InputImage, InputSize) && !CheckPfatImageValid()) {
    return FALSE;
  }
  // An image that does not parse as NRX passes; one that does must pass its checksum.
  return !ParseNrxImage(InputImage, InputSize) || CheckNrxImageChecksum(InputImage, InputSize);
}

}  // namespace

BOOLEAN FuncUpd_Legacy(CHAR16 *FileName) {
  TraceEnter("FuncUpd_Legacy");
  if (FileName == NULL || !ReadInputImage(FileName)) return BodyEnd(FALSE, u"Read image failed");
  // Runs before the region selection, so that selection looks at the chosen SKU's image.
  if (PlatformVendorRules().TakesMultiSkuCapsules) CheckAndSetMultiSkuPackage(&InputImage, &InputSize);
  SelectBiosRegionOfImage();
  SetRegionSetting();
  ShowAcWarning(IniSettings.AC_Adapter.LauncherAcWarning);
  ShowUtilityBanner(0);

  // Routes that replace the BIOS update.
  if (IsPbiCommand()) return BodyEnd(FlashProtectAreaOnly(InputImage, InputSize), u"Protect area");
  if (IsEcCommand() || IsEcpCommand()) return BodyEnd(UpdateEcOnly(), u"EC only");
  if (IsCommandFlagSet(CMD_EXTERNAL_EC)) {
    SetUpdateType(UpdateTypeEc);
    return BodyEnd(UpdateExternalEcInCommandLine(), u"External EC");
  }
  if (IsCommandFlagSet(CMD_NATIVE_ME)) {
    SetUpdateType(UpdateTypeNativeMe);
    if (!UpdateNativeMeInCommandLine()) return BodyEnd(FALSE, u"Update native ME failed");
    // A native ME update goes on to the BIOS path unless native ME alone was asked for.
    if (IsNativeMeOnlyCommandLine()) return BodyEnd(TRUE, u"Native ME only");
  }

  SetSecureFlashViaEsp(IniSettings.SecureUpdate.viaESP);
  // The return values of these three calls are dropped; each is called once before the checks
  // below.
  IsSecurePlatform();
  IsOemSecurePlatform();
  IsSecureImageCheck(InputImage, InputSize);
  if (!LimitationCheck()) {
    PrintScreenMessage(u"\r\n");
    return BodyEnd(FALSE, u"Limitation check failed");
  }
  if (!SpecificCheckByBios(InputImage, InputSize)) {
    PrintScreenMessage(u"Not allow flash.\nBoot Guard version verification failed.\r\n");
    return BodyEnd(FALSE, u"Not allow flash");
  }
  if (!CheckImageKind()) return BodyEnd(FALSE, u"Image check failed");
  // "-e" skips the platform check, the confirmation and the update route.
  if (IsCommandE()) return BodyEnd(UpdateByCommandE(InputImage, InputSize), u"Command -e");

  // The platform check is skipped when only native ME or only the external EC is updated.
  if (!IsUpdateNativeMeOnly() && !IsUpdateExternalEcOnly()) {
    if (const CHAR16 *Reason = CheckPlatform()) return BodyEnd(FALSE, Reason);
  }
  if (IsCommandFlagSet(CMD_CONFIRM) && !ConfirmFlash()) return BodyEnd(FALSE, u"Exit by user");
  // The OEM/ODM begin call must succeed before the update route starts.
  if (!SMI_OemOdmCustom2(OEM_ODM_ACTION_BEGIN, OEM_ODM_STATUS_NONE)) return BodyEnd(FALSE, u"OEM ODM custom call failed");
  if (!RunUpdateRoute(InputImage, InputSize)) return BodyEnd(FALSE, u"Update route failed");
  return BodyEnd(TRUE);
}

VOID ResetUpdateBodyAtLoad() {
  // Forgets the image without freeing it.
  InputImage = NULL;
  InputSize = 0;
}
