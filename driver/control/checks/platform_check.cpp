/*
 * Runs the platform check of a BIOS update in a fixed order: the anti-theft marker, the model name
 * check, a firmware veto on Quor platforms, and the version comparison. The comparison's result is
 * looked up in kVersionOutcomes to print its message. The board and image versions are copied to
 * ASCII file-scope buffers only after the model check, so a version taken from the
 * [Platform_Check] list is the one compared. VerifyImageIfModelCheckOff hands the image to the
 * firmware instead when no model check is due.
 */
#include "control/checks/platform_check.h"

#include "control/checks/model_check.h"
#include "control/checks/quor_prompts.h"
#include "control/checks/version_check.h"
#include "control/checks/version_compare.h"
#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "firmware/components/ec_commands.h"
#include "firmware/images/image_piece_check.h"
#include "firmware/platform/anti_theft.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/vendor_rules.h"
#include "uefi/print.h"

namespace {

constexpr UINT32 kPlatformTextChars = 256;
constexpr UINT8 kAtpMarker[] = {0x70, 0x54, 0x41, 0x24};  // "pTA$"
// Matches any result on a Quor platform, where the user decides.
constexpr UINT16 kAnyResultOnQuor = 0x100;

using MessageSetting = CHAR8 (IniBiosVersionCheckSettings::*)[INI_STRING_SIZE];

// What a version result does, rows tried in order: a message setting
// (printed when not empty, or always when there is no default), the default
// text, and the reason of a refusal. A result without a row passes.
struct VersionOutcome {
  UINT16 Result;
  MessageSetting Setting;
  const CHAR16 *Default;
  const CHAR16 *Reason;
};

// Order matters. On Quor the first three results still print their own messages, and every other
// result, passing ones included, goes to the user's confirmation.
constexpr VersionOutcome kVersionOutcomes[] = {
    {VERSION_NOT_ALLOWED_BY_BIOS, &IniBiosVersionCheckSettings::CheckByBiosErrorMessage, NULL,
     u"BIOS not allow to flash"},
    {VERSION_FORMAT_INVALID, NULL, u"The version format in [BIOSVersionFormat] invalid.\r\n",
     u"Version format invalid"},
    {VERSION_ZENTI_FAILED, NULL, u"ZENTI 45h fail.\r\n", u"ZENTI interface failed"},
    {kAnyResultOnQuor, NULL, NULL, u"OEM Version check not pass"},
    {VERSION_OLDER, &IniBiosVersionCheckSettings::OlderVersionErrorMessage,
     u"The version of ROM file is not newer than current BIOS.\r\n", u"Version older"},
    {VERSION_SAME_NOT_ALLOWED, &IniBiosVersionCheckSettings::SameVersionErrorMessage,
     u"The version of ROM file is the same as current BIOS.\r\n", u"Version the same"},
};

// Kept off the stack.
PlatformInfo PlatformBoardInfo = {};
CHAR8 BoardVersion[kPlatformTextChars];
CHAR8 ImageVersion[kPlatformTextChars];

// Every exit traces under the Func_PlatformCheck name, including those from ActOnVersionResult.
BOOLEAN CheckEnd(BOOLEAN Result, const CHAR16 *Reason = NULL) {
  TraceExit("Func_PlatformCheck", Reason);
  return Result;
}

// An image for a board with Intel Anti-Theft must carry its marker, unless
// only the EC is updated.
BOOLEAN IsAntiTheftMarkerMissing(const UINT8 *Image, UINT32 Size) {
  if (!IsATpPresent() || IsEcpCommand() || IsEcCommand()) return FALSE;
  return !IsAtpSignatureInImage(Image, Size);
}

VOID TakeVersionsAsAscii() {
  ZeroBuffer(&PlatformBoardInfo, sizeof(PlatformBoardInfo));
  SMI_GetPlatformInfo(&PlatformBoardInfo);
  AsciiSPrint(BoardVersion, sizeof(BoardVersion), "%s", PlatformBoardInfo.Version);
  AsciiSPrint(ImageVersion, sizeof(ImageVersion), "%s", ImagePlatform()->Version);
}

// Quor: the firmware may refuse the version before any comparison; a failed
// call is passed over.
BOOLEAN IsVersionVetoedOnQuor() {
  if (PlatformVendorRules().ImageCheckRules != ImageCheckRuleKind::Quor) return FALSE;
  UINT8 Pass = 1;
  // Pass 0 is the veto; a failed call or any other answer lets the check go on.
  if (!AskFirmwareForVersion(ImageVersion, &Pass) || Pass != 0) return FALSE;
  ShowFirmwareVersionVeto();
  return TRUE;
}

BOOLEAN ActOnVersionResult(UINT8 Result) {
  const BOOLEAN OnQuor = PlatformVendorRules().ImageCheckRules == ImageCheckRuleKind::Quor;
  for (const VersionOutcome &Row : kVersionOutcomes) {
    // A row applies to its own result, and the Quor row applies to any result on a Quor platform.
    if (Row.Result != Result && !(Row.Result == kAnyResultOnQuor && OnQuor)) continue;
    if (Row.Result == kAnyResultOnQuor) {
      if (ConfirmVersionOemQ(Result)) return CheckEnd(TRUE);
      return CheckEnd(FALSE, Row.Reason);
    }
    // Rows without a default print their setting even when it is empty. For example, VERSION_OLDER
    // with an empty OlderVersionErrorMessage prints its default text instead.
    const CHAR8 *Message = Row.Setting != NULL ? IniSettings.Bios_Version_Check.*Row.Setting : NULL;
    if (Message != NULL && (Row.Default == NULL || !IsAsciiStringEmpty(Message)))
      PrintSettingMessage(Message);
    else
      PrintScreenMessage(Row.Default);
    return CheckEnd(FALSE, Row.Reason);
  }
  return CheckEnd(TRUE);
}

}  // namespace

BOOLEAN IsAtpSignatureInImage(const UINT8 *Image, UINT32 Size) {
  // A NULL Image counts as having no marker.
  return Image != NULL && FindSignature(Image, Size, kAtpMarker, sizeof(kAtpMarker), NULL, NULL);
}

BOOLEAN Func_PlatformCheck(const UINT8 *Image, UINT32 Size) {
  TraceEnter("Func_PlatformCheck");
  if (IsAntiTheftMarkerMissing(Image, Size)) return CheckEnd(FALSE, u"ATP not found");
  const BOOLEAN NeedModel = IsNeedToCheckModelName();
  const BOOLEAN NeedVersion = IsNeedToCheckBiosVersion();
  LogMessage(LogLevelDetail, u" Check Model Name: %d\r\n Check BIOS Version: %d\r\n", NeedModel, NeedVersion);
  if (!NeedModel && !NeedVersion) return CheckEnd(TRUE, u"No need to check");
  if (NeedModel && !DoModelNameCheck()) return CheckEnd(FALSE, u"Platform check not pass");
  // Read after DoModelNameCheck, which may set the image version from the list.
  TakeVersionsAsAscii();
  // The Quor veto runs even when the version comparison is off.
  if (IsVersionVetoedOnQuor()) return CheckEnd(FALSE, u"BIOS not allow to flash");
  if (!NeedVersion) return CheckEnd(TRUE);
  // Flag 3 and above selects the new comparison rules; lower values select the old ones.
  const BOOLEAN ByNewRules = static_cast<INT32>(IniSettings.Bios_Version_Check.Flag) >= 3;
  const UINT8 Result = ByNewRules ? CompareBiosVersionNew(BoardVersion, ImageVersion)
                                  : CompareBiosVersionOld(BoardVersion, ImageVersion);
  return ActOnVersionResult(Result);
}

// The firmware verifies the image only when the model check is off; a due model check passes here.
BOOLEAN VerifyImageIfModelCheckOff(const UINT8 *Image, UINT32 Size) {
  if (IsNeedToCheckModelName()) return TRUE;
  return SMI_SkipModelCheckVerify(Image, Size);
}

VOID ResetPlatformCheckAtLoad() {
  ZeroVariable(PlatformBoardInfo);
  ZeroVariable(BoardVersion);
  ZeroVariable(ImageVersion);
}
