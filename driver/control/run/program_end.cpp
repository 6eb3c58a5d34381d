// The end of a run: EndProgram and the key pause after a successful run.
#include "control/command_line/command_table.h"
#include "control/command_line/option_values.h"
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/images/packages.h"
#include "base/memory_helpers.h"
#include "base/run_mode.h"
#include "control/run/run_setup.h"
#include "base/timing.h"
#include "firmware/components/customize_data.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/vendor_rules.h"
#include "uefi/globals.h"

static constexpr UINT32 kCompletionDelayMs = 2000;

// The completion has been sent and the firmware does the rest: the machine
// stays on this screen until it is switched off, and keys do nothing.
[[noreturn]] static VOID HoldAtLastScreen() {
  for (;;) gBS->Stall(1000000);
}

static BOOLEAN IsForcedCapsuleRunWithoutPause() {
  return !IsCommandFlagSet(CMD_NO_PAUSE) &&
         (IsCommandFlagSet(CMD_FORCE_TYPE_OVERRIDE) || IsCommandFlagSet(CMD_FORCE_IT));
}

VOID EFIAPI EndProgram() {
  TraceEnter("EndProgram");
  // A typed password is gone once the run ends, whether it was checked or not.
  ClearCommandPasswords();
  FreeCustomizeData();
  FreePackage();
  SMI_ApHookPoint(HOOK_AP_TERMINATE);
  if (IsUefiMode() && PlatformVendorRules().HoldsLastScreen) {
    if (IsForcedCapsuleRunWithoutPause()) {
      SetStatus_16h(COMPLETE_ACTION_RETURN_TO_OS, COMPLETE_STATUS_AP_TERMINATED);
      SMI_FlashComplete();
      TraceExit("EndProgram", u"Hold at last screen");
      HoldAtLastScreen();
    }
  } else if (GetCompleteAction() != COMPLETE_ACTION_RETURN_TO_OS) {
    // Leaves the user time to read the last screen before the firmware acts.
    DelayMilliseconds(kCompletionDelayMs);
  }
  SMI_FlashComplete();
  TraceExit("EndProgram");
}

VOID PauseIfRequested() {
  if (!IniSettings.FlashComplete.Pause) return;
  static constexpr const CHAR16 *kDefaultPauseText = u"Press any key to continue...";
  const CHAR16 *Text = GetMessageString(IniSettings.FlashComplete.PauseWarning, kDefaultPauseText);
  PrintScreenMessage(u"\n                           %s ", Text != NULL ? Text : kDefaultPauseText);
  if (Text != NULL && Text != kDefaultPauseText) FreeMemory((VOID **)&Text);
  PauseWithHookPoint();
}
