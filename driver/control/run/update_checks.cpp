/*
 * Holds two gates that a BIOS image must pass before an update. LimitationCheck requires three
 * things on a secure platform: a secure BIOS, commands allowed for secure flash, and the EFI
 * driver signature. Elsewhere it refuses a secure BIOS only when the settings disable secure
 * capsule flash. SpecificCheckByBios hands the firmware the image, or the BIOS part of a capsule,
 * for its check with feature mask 1.
 */
#include "control/run/update_checks.h"

#include "control/command_line/secure_flash_limits.h"
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/firmware_image_check.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/update/secure_flash.h"

namespace {

// Feature mask of the shell run's 4Dh check.
constexpr UINT32 kSpecificCheckMask = 1;

// Traces under LimitationCheck and always answers FALSE.
BOOLEAN CheckFailed(const CHAR16 *Reason) {
  TraceExit("LimitationCheck", Reason);
  return FALSE;
}

}  // namespace

BOOLEAN LimitationCheck() {
  TraceEnter("LimitationCheck");
  // On a secure platform, the three checks run in order and the first failure ends the check.
  if (IsSecurePlatform()) {
    if (!HasBiosImage()) {
      PrintMessageString("MessageStringA00",
                         u"It only supports to flash secure BIOS on current platform.\r\nThe image to be updated is "
                         u"not a secure BIOS.\r\n");
      return CheckFailed(u"Platform only support secure capsule");
    }
    if (!CheckCommandLimitationForSecureFlash()) return CheckFailed(u"Some command not supported when doing secure flash");
    if (!IsEfiDrvSignatureFound()) {
      PrintScreenMessage(u"The secure BIOS is signed by older version of security flash.\r\n");
      return CheckFailed(u"The capsule is old version, not support now");
    }
  } else if (IniSettings.Others.DisableSecureCapsuleFlash == 1 && HasBiosImage()) {
    PrintMessageString("MessageStringA01", u"Not allow to flash secure BIOS on current platform.\r\n");
    return CheckFailed(u"Platform only support normal BIOS image");
  }
  TraceExit("LimitationCheck");
  return TRUE;
}

BOOLEAN SpecificCheckByBios(const UINT8 *Image, UINT32 Size) {
  TraceEnter("SpecificCheckByBios");
  // When the image holds a BIOS image, that part replaces the caller's image and size, so the
  // firmware checks the BIOS part alone.
  if (HasBiosImage()) {
    Image = GetBiosImageData();
    Size = GetBiosImageSize();
  }
  // The logged size is the one handed to the firmware.
  LogMessage(LogLevelDetail, u" Binary size: %X\r\n", Size);
  if (!SMI_SpecificCheckByBios(Image, Size, kSpecificCheckMask)) {
    TraceExit("SpecificCheckByBios", u"BIOS verification failed");
    return FALSE;
  }
  TraceExit("SpecificCheckByBios");
  return TRUE;
}
