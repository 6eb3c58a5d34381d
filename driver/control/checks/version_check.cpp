/*
 * Decides whether the BIOS version check is due and performs it. IsNeedToCheckBiosVersion stores
 * in VersionCheckByApp and VersionCheckByBios who checks, and CompareBiosVersionNew reads those
 * flags, so it must be called afterwards. CompareBiosVersion first asks the firmware through the
 * conditional-data call when that is asked for, then compares the image's version with the
 * board's. It uses the ini version format or the default rule from version_compare. Every path
 * returns one of the VERSION_* codes and traces its exit.
 */
#include "control/checks/version_check.h"

#include "control/checks/version_compare.h"
#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "firmware/components/conditional_data.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/vendor_rules.h"
#include "uefi/print.h"

namespace {

// Capacity of the format copy, terminator included.
constexpr UINT32 kVersionFormatChars = 256;
// The format number passed with the version to SMI_CheckConditionalData.
constexpr UINT8 kVersionFormat = 1;

// Set by IsNeedToCheckBiosVersion and read by CompareBiosVersionNew; both are zero after
// ResetVersionCheckAtLoad.
UINT8 VersionCheckByApp = 0;
UINT8 VersionCheckByBios = 0;
// A working copy of [BIOSVersionFormat] VersionFormat: the rule may change it.
CHAR8 VersionFormatCopy[kVersionFormatChars];

// BySwitch means the firmware's control switch decides.
enum class Due : UINT8 { No, Yes, BySwitch };

// [Bios_Version_Check] Flag: is the check due, who checks, and the detail
// line (for BySwitch only when the switch is off).
struct VersionFlagRow {
  UINT32 Flag;
  Due IsDue;
  UINT8 ByApp;  // BySwitch: the switch
  UINT8 ByBios;
  const CHAR16 *Log;
};

// For example, Flag 3 makes the check due with the firmware alone asked, and Flag 4 asks the
// firmware and then compares in the driver.
constexpr VersionFlagRow kVersionFlags[] = {
    {0, Due::No, 0, 0, u" Disable by ini (Flag)\r\n"},
    {1, Due::Yes, 1, 0, u" Enable by ini (Flag)\r\n"},
    {2, Due::BySwitch, 0, 0, u" Disable by BIOS config\r\n"},
    {3, Due::Yes, 0, 1, u" Enable by ini (Flag) [by BIOS only]\r\n"},
    {4, Due::Yes, 1, 1, u" Enable by ini (Flag) [by BIOS and App]\r\n"},
};

// Applies the row of Flag; an unknown value keeps the two flags.
BOOLEAN DueByFlag(UINT32 Flag) {
  // For Flag 2 with CheckModelVersion set, the check is due, ByApp becomes 1 and ByBios 0, and
  // nothing is logged. With it clear, the check is not due and "Disable by BIOS config" is logged.
  // An unknown Flag returns FALSE and leaves both flags as they were.
  for (const VersionFlagRow &Row : kVersionFlags) {
    if (Row.Flag != Flag) continue;
    BOOLEAN IsDue = Row.IsDue == Due::Yes;
    VersionCheckByApp = Row.ByApp;
    if (Row.IsDue == Due::BySwitch) {
      BiosControlSwitch Switch = {};
      GetBiosControlSwitch(&Switch);
      IsDue = Switch.CheckModelVersion != 0;
      VersionCheckByApp = IsDue ? 1 : 0;
    }
    VersionCheckByBios = Row.ByBios;
    if (Row.IsDue != Due::BySwitch || !IsDue) LogMessage(LogLevelDetail, Row.Log);
    return IsDue;
  }
  LogMessage(LogLevelDetail, u" Invalid setting in ini (Flag)\r\n");
  return FALSE;
}

// Traces the exit, with a reason when given, and hands Result through.
UINT8 VersionResult(const CHAR8 *TraceName, UINT8 Result, const CHAR16 *Reason = NULL) {
  TraceExit(TraceName, Reason);
  return Result;
}

// An empty image version, or a board version that CompareAsciiStringN matches against "N/A"
// ignoring case, counts as invalid.
BOOLEAN IsVersionInvalid(const CHAR8 *BoardVersion, const CHAR8 *ImageVersion) {
  return IsAsciiStringEmpty(ImageVersion) || CompareAsciiStringN(COMPARE_IGNORE_CASE, BoardVersion, "N/A", -1);
}

// The driver's own comparison, by the format of [BIOSVersionFormat] or by
// the default rule.
UINT8 CompareByRule(const CHAR8 *BoardVersion, const CHAR8 *ImageVersion) {
  // The image is the new version and the board the current one; BiosVerFmtCmp rewrites its format
  // in place, hence the copy.
  UINT8 Result;
  if (IniSettings.BIOSVersionFormat.BIOSVFEnable != 0) {
    ZeroBuffer(VersionFormatCopy, sizeof(VersionFormatCopy));
    AsciiSPrint(VersionFormatCopy, sizeof(VersionFormatCopy), "%a", IniSettings.BIOSVersionFormat.VersionFormat);
    Result = BiosVerFmtCmp(VersionFormatCopy, ImageVersion, BoardVersion);
    LogMessage(LogLevelDetail, u" Check with version format enable. (%d)[%s]\r\n", Result,
               PlatformCheckResultName(CHECK_RESULT_GROUP_VERSION, Result));
  } else {
    Result = BiosVerCmp(ImageVersion, BoardVersion);
    LogMessage(LogLevelDetail, u" Check with default rule. (%d)[%s]\r\n", Result,
               PlatformCheckResultName(CHECK_RESULT_GROUP_VERSION, Result));
  }
  BiosControlSwitch Switch = {};
  GetBiosControlSwitch(&Switch);
  // A same version becomes VERSION_SAME_NOT_ALLOWED unless the firmware switch allows same-version
  // updates.
  if (Result == VERSION_SAME && Switch.AllowSameVersionUpdate == 0) {
    LogMessage(LogLevelDetail, u" Not allow to update same version.\r\n");
    Result = VERSION_SAME_NOT_ALLOWED;
  }
  return Result;
}

// Both comparisons: the firmware first when AskFirmware is set, then, unless
// CompareAtAll is clear, the driver's rule.
UINT8 CompareBiosVersion(const CHAR8 *TraceName, const CHAR8 *BoardVersion, const CHAR8 *ImageVersion,
                         BOOLEAN AskFirmware, BOOLEAN CompareAtAll) {
  TraceEnter(TraceName);
  LogMessage(LogLevelDetail, u" Board BIOS Version: [%a]\r\n  Image BIOS Version: [%a]\r\n", BoardVersion,
             ImageVersion);
  // On a Quor platform the whole check asks the firmware itself.
  if (PlatformVendorRules().ImageCheckRules == ImageCheckRuleKind::Quor) AskFirmware = FALSE;
  // A failed call gives VERSION_ZENTI_FAILED and a zero Pass gives VERSION_NOT_ALLOWED_BY_BIOS.
  // Either way the driver's own rule is never reached.
  if (AskFirmware) {
    UINT8 Pass = 0;
    if (!AskFirmwareForVersion(ImageVersion, &Pass)) return VersionResult(TraceName, VERSION_ZENTI_FAILED, u"ZENTI failed");
    if (Pass == 0) return VersionResult(TraceName, VERSION_NOT_ALLOWED_BY_BIOS, u"BIOS not allow to flash");
  }
  // Even after the firmware passed, a clear CompareAtAll yields VERSION_INVALID, with no reason
  // traced.
  if (!CompareAtAll) return VersionResult(TraceName, VERSION_INVALID);
  if (IsVersionInvalid(BoardVersion, ImageVersion))
    return VersionResult(TraceName, VERSION_INVALID, u"One or both board/image BIOS version invalid");
  return VersionResult(TraceName, CompareByRule(BoardVersion, ImageVersion));
}

}  // namespace

// The length is narrowed to 16 bits for the call.
BOOLEAN AskFirmwareForVersion(const CHAR8 *ImageVersion, UINT8 *Pass) {
  const UINT32 Length = GetAsciiStringLength(ImageVersion);
  return SMI_CheckConditionalData(CONDITIONAL_TYPE_BIOS_VERSION, kVersionFormat, static_cast<UINT16>(Length),
                                  ImageVersion, Pass);
}

// On a Quor platform the check is always due, with only the driver comparing.
BOOLEAN IsNeedToCheckBiosVersion() {
  TraceEnter("IsNeedToCheckBiosVersion");
  if (PlatformVendorRules().ImageCheckRules == ImageCheckRuleKind::Quor) {
    VersionCheckByApp = 1;
    VersionCheckByBios = 0;
    TraceExit("IsNeedToCheckBiosVersion", u"OEMQ always enable");
    return TRUE;
  }
  // The flags are set before the command flag is tested, so -skipmodel style disabling still
  // leaves them set.
  const BOOLEAN IsDue = DueByFlag(IniSettings.Bios_Version_Check.Flag);
  if (IsCommandFlagSet(CMD_SKIP_MODEL_CHECK)) {
    LogMessage(LogLevelDetail, u" Disable by command\r\n");
    TraceExit("IsNeedToCheckBiosVersion", u"Disable by command");
    return FALSE;
  }
  TraceExit("IsNeedToCheckBiosVersion");
  return IsDue;
}

UINT8 CompareBiosVersionNew(const CHAR8 *BoardVersion, const CHAR8 *ImageVersion) {
  return CompareBiosVersion("CompareBiosVersionNew", BoardVersion, ImageVersion, VersionCheckByBios != 0,
                            VersionCheckByApp != 0);
}

UINT8 CompareBiosVersionOld(const CHAR8 *BoardVersion, const CHAR8 *ImageVersion) {
  return CompareBiosVersion("CompareBiosVersionOld", BoardVersion, ImageVersion,
                            IniSettings.Bios_Version_Check.CheckByBios != 0, TRUE);
}

// ZeroVariable brings back the load-time state of all three.
VOID ResetVersionCheckAtLoad() {
  ZeroVariable(VersionCheckByApp);
  ZeroVariable(VersionCheckByBios);
  ZeroVariable(VersionFormatCopy);
}
