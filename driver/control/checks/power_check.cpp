/*
 * Runs the pre-flash power check with the rule set that the vendor table assigns to the platform.
 * Each rule set decides whether the AC and battery tests are due, takes the battery bound, reads
 * the firmware's power state and reduces it to an EFI_STATUS verdict through JudgePowerStatus. It
 * then shows the matching box from power_boxes. A permitting common-flash answer makes both tests
 * not due whatever the options or ini say. No state is kept between calls: each call reads the
 * settings and the power state afresh.
 */
#include "control/checks/power_check.h"

#include "control/checks/power_boxes.h"
#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/platform/vendor_rules.h"

namespace {

// A BatteryBound of 255 means "use the firmware's bound": 255 gives the DcBound the firmware
// reports, while 30 stays 30.
constexpr UINT8 kFirmwareBound = 255;

// A test that is due, or not, with the line it logs (none: NULL).
struct TestDecision {
  BOOLEAN Due;
  const CHAR16 *Line;
};

// Logs the decision's line when it has one and returns the decision unchanged, so a result and its
// log line fit in one return statement.
TestDecision Logged(TestDecision Decision) {
  if (Decision.Line != NULL) LogMessage(LogLevelDetail, Decision.Line);
  return Decision;
}

// The struct starts zeroed and the return value of GetPowerStatus is not looked at, so any field
// the call leaves unset reads as 0, which JudgePowerStatus treats as absent.
PowerStatus ReadPowerStatus() {
  PowerStatus Power = {};
  GetPowerStatus(&Power);
  return Power;
}

VOID LogPowerConfig(BOOLEAN CheckAc, BOOLEAN CheckDc, UINT8 Bound) {
  LogMessage(LogLevelDetail, u" Power Check Config\r\n ---------+---\r\n Check AC | %d\r\n Check DC | %d\r\n DC Bound | %d\r\n",
             CheckAc, CheckDc, Bound);
}

// The rule set of each kind of the vendor table's power column.
struct PowerRuleSet {
  PowerRuleKind Kind;
  const CHAR16 *Name;
  BOOLEAN (*Rules)();
};
// The Default entry must stay first: RuleSetOfPlatform falls back to index 0.
constexpr PowerRuleSet kPowerRuleSets[] = {
    {PowerRuleKind::Default, u"Default", CheckPowerRulesDefault},
    {PowerRuleKind::Quor, u"Quor", CheckPowerRulesOemQ},
    {PowerRuleKind::Kelmira, u"Kelmira", CheckPowerRulesKelmira},
};

// A linear search by kind; a kind with no entry gets the Default rules.
const PowerRuleSet &RuleSetOfPlatform() {
  const PowerRuleKind Kind = PlatformVendorRules().PowerRules;
  for (const PowerRuleSet &Set : kPowerRuleSets)
    if (Set.Kind == Kind) return Set;
  return kPowerRuleSets[0];
}

}  // namespace

// Only a permitting common-flash answer takes the power tests over: after a
// refusal the driver's own tests still guard a flash that goes on.
BOOLEAN IsAcCheckRequired() {
  // The order sets precedence: a permitted common flash beats the -noac style command flag, and
  // that flag beats the ini Flag. Any Flag other than 1 leaves AC unchecked and logs nothing.
  if (IsCommonFlashPermitted()) return Logged({FALSE, u"Not check AC (take care by 44h)\r\n"}).Due;
  if (IsCommandFlagSet(CMD_NO_AC_CHECK)) return Logged({FALSE, u"Not Check AC (command)\r\n"}).Due;
  if (IniSettings.AC_Adapter.Flag == 1) return Logged({TRUE, u"Check AC (ini)\r\n"}).Due;
  return FALSE;
}

// Unlike AC, the command flag here turns the test on, so the ini BatteryCheck is only consulted
// when the flag is absent.
BOOLEAN IsDcCheckRequired() {
  if (IsCommonFlashPermitted()) return Logged({FALSE, u"Not check DC (take care by 44h)\r\n"}).Due;
  if (IsCommandFlagSet(CMD_BATTERY_CHECK)) return Logged({TRUE, u"Check DC (command)\r\n"}).Due;
  if (IniSettings.AC_Adapter.BatteryCheck == 1) return Logged({TRUE, u"Check DC (ini)\r\n"}).Due;
  return FALSE;
}

// With 255 this reads the power state again, separate from the reading the verdict is judged on.
UINT8 GetEffectiveBatteryBound() {
  const UINT8 Bound = IniSettings.AC_Adapter.BatteryBound;
  return Bound == kFirmwareBound ? ReadPowerStatus().DcBound : Bound;
}

// AC is judged first, so a missing adapter wins over any battery fault. With Bound 30, a DcLife of
// 29 gives EFI_BAD_BUFFER_SIZE and 30 passes. A missing battery is reported before its life is
// compared.
EFI_STATUS JudgePowerStatus(const PowerStatus &Power, BOOLEAN CheckAc, BOOLEAN CheckDc, UINT8 Bound) {
  if (CheckAc && Power.AcPresent == 0) return EFI_LOAD_ERROR;
  if (!CheckDc) return EFI_SUCCESS;
  if (Power.BatteryPresent == 0) return EFI_INVALID_PARAMETER;
  if (Power.DcLife < Bound) return EFI_BAD_BUFFER_SIZE;
  return EFI_SUCCESS;
}

// The power state is read before the due tests are decided, so the verdict judges that earlier
// reading.
EFI_STATUS EvaluatePowerStatus() {
  const PowerStatus Power = ReadPowerStatus();
  const BOOLEAN CheckAc = IsAcCheckRequired();
  const BOOLEAN CheckDc = IsDcCheckRequired();
  const UINT8 Bound = GetEffectiveBatteryBound();
  LogPowerConfig(CheckAc, CheckDc, Bound);
  return JudgePowerStatus(Power, CheckAc, CheckDc, Bound);
}

// -forceit returns before anything is read or logged.
BOOLEAN CheckPowerRulesOemQ() {
  if (IsCommandFlagSet(CMD_FORCE_IT)) {
    LogMessage(LogLevelDetail, u" -forceit used, skip AC/DC check\r\n");
    return TRUE;
  }
  return ShowQuorPowerBox(EvaluatePowerStatus());
}

// The bound is taken here only for the box text; every failing verdict gets the same combined box.
BOOLEAN CheckPowerRulesKelmira() {
  const UINT8 Bound = GetEffectiveBatteryBound();
  if (EvaluatePowerStatus() == EFI_SUCCESS) return TRUE;
  ShowAcAndBatteryErrorBox(Bound);
  return FALSE;
}

// It repeats EvaluatePowerStatus inline so that it can also log the raw power state and pass the
// due flags on to the box.
BOOLEAN CheckPowerRulesDefault() {
  const BOOLEAN CheckAc = IsAcCheckRequired();
  const BOOLEAN CheckDc = IsDcCheckRequired();
  const UINT8 Bound = GetEffectiveBatteryBound();
  const PowerStatus Power = ReadPowerStatus();
  LogMessage(LogLevelDetail, u" Power Status (10h)\r\n ---------+---\r\n  AC Plug | %d\r\n  DC Plug | %d\r\n  DC Life | %d\r\n\r\n",
             Power.AcPresent, Power.BatteryPresent, Power.DcLife);
  LogPowerConfig(CheckAc, CheckDc, Bound);
  // With both tests due a failure gets the long box, else the short one.
  return ShowDefaultPowerBox(JudgePowerStatus(Power, CheckAc, CheckDc, Bound), CheckAc && CheckDc, Bound);
}

// The rule set's name goes into the exit trace, so the log shows which rules decided.
BOOLEAN CheckPowerStatus() {
  TraceEnter("CheckPowerStatus");
  const PowerRuleSet &Set = RuleSetOfPlatform();
  const BOOLEAN Sufficient = Set.Rules();
  TraceExit("CheckPowerStatus", Set.Name);
  return Sufficient;
}
