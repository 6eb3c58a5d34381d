#include "control/run/shell_flash.h"

#include "control/checks/auto_wakeup.h"
#include "control/checks/common_flash_permit.h"
#include "control/output/banner.h"
#include "control/command_line/command_filter.h"
#include "control/files/command_line.h"
#include "control/command_line/argument_parser.h"
#include "control/command_line/command_table.h"
#include "control/command_line/option_values.h"
#include "control/config/settings_walker.h"
#include "control/config/platform_ini.h"
#include "base/console.h"
#include "control/run/ec_after_bios.h"
#include "base/log.h"
#include "control/config/multi_fd.h"
#include "control/options/log_options.h"
#include "control/config/override_variables.h"
#include "control/checks/password_check.h"
#include "control/checks/power_check.h"
#include "control/run/query_commands.h"
#include "control/run/run_configuration.h"
#include "base/run_mode.h"
#include "control/run/run_setup.h"
#include "control/run/update_body.h"
#include "control/output/usage_text.h"
#include "firmware/platform/bios_parameters.h"
#include "firmware/platform/common_flash.h"
#include "firmware/components/customize_data.h"
#include "firmware/components/device_firmware.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/ini_config_to_bios.h"
#include "firmware/images/packages.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/update/secure_flash.h"
#include "state_lifetimes.h"
#include "uefi/memory.h"

// The joined options go only to the command filter. They may hold a typed
// password, so they are zeroed once checked and on every way out.
struct CommandTextBuffer {
  CHAR16 Text[COMMAND_TEXT_CHARS] = {};
  ~CommandTextBuffer() { Clear(); }
  VOID Clear() { ZeroMem(Text, sizeof(Text)); }
};

static BOOLEAN FailShellRun(const CHAR16 *Reason) {
  SetStatus_16h(COMPLETE_ACTION_RETURN_TO_OS, COMPLETE_STATUS_AP_TERMINATED);
  TraceExit("ShellFlashMain", Reason);
  return FALSE;
}

// Everything before the firmware channel: log switches, the front end's
// packs, the settings defaults and the options.
static VOID PrepareShellRun() {
  UINT16 VendorId = 0;
  ReadSubsystemVendorId(&VendorId);
  ProcessDebugArgument();
  if (GetArgumentCount() > 0 && GetArgumentList() != NULL) SetApplication(GetArgumentList()[0]);
  SetPackageStatus();
  InitLogSetting();
  InitialIniConfig();
}

// Options that cannot go together or that the platform does not allow;
// NULL when none, else the failure reason (the text is printed here).
static const CHAR16 *CheckOptionConflicts() {
  if (IsCommandFlagSet(CMD_EC_ONLY_BIOS) &&
      (IsCommandFlagSet(CMD_EC_WITH_BIOS) || IsCommandFlagSet(CMD_EC_BIOS_PERCENT))) {
    ShowUtilityBanner(0);
    PrintScreenMessage(u"Warning!\r\nThe command /ecbp and /eob mutually exclusive\r\n\r\n");
    return u"Command failed";
  }
  if (IsCommandFlagSet(CMD_FORCE_ALP) && !PciSubsystemVendorRules().AlpAlwaysAllowed && !IsAlpCommandAllowed()) {
    ShowUtilityBanner(0);
    PrintScreenMessage(u"Error command: %s (Invalid command)\r\n", u"-alp");
    return u"Not support alp command";
  }
  return NULL;
}

// No image, no package, no [MULTI_FD]: the run only shows how to use it.
static BOOLEAN IsHelpOnlyRun() { return !IsPackage() && !IsMultiFdEnabled() && GetArgumentCount() <= 1; }

// The settings the firmware is told about (the parameter words follow after
// the help check); their results do not change the run.
static VOID DumpAndPassIniSettings() {
  DumpIniSettings();
  SMI_PassIniConfigToBios();
}

// After the BIOS, unless it went to the firmware as a secure capsule: the
// device firmware that capsule carries, then the EC. NULL or the failure
// reason.
static const CHAR16 *UpdateCapsuleDeviceFirmwareThenEc() {
  if (IsSecureFlashDone()) return NULL;
  if (HasDeviceFwInCapsule() && !UpdateAllDeviceFirmware(GetDeviceFwData(), GetDeviceFwSize())) {
    PrintScreenMessage(u"Error: Update device firmware failed!\r\n");
    return u"Update device firmware failed";
  }
  UpdateEcAfterBios();
  return NULL;
}

BOOLEAN EFIAPI ShellFlashMain() {
  TraceEnter("ShellFlashMain");
  SetUefiMode(FlashRunModeShell);
  ResetRunState();
  // The run's image file name: filled by the argument parser, later replaced
  // by the [MULTI_FD] choice.
  CHAR16 ImageFileName[IMAGE_FILE_NAME_CHARS] = {};
  PrepareShellRun();

  CommandTextBuffer Options;
  if (!ProcessArgument(ImageFileName, Options.Text)) return FailShellRun(u"Argument check failed");
  if (!Initialize()) return FailShellRun(u"Initialize failed");
  ClearIniOverrideVariable();
  ClearCommandOverrideVariable();
  if (!CallingNecessarySmi()) return FailShellRun(u"calling necessary ZENTI failed");
  const BOOLEAN OptionsAllowed = CheckArgumentWithCommandFilter(Options.Text);
  Options.Clear();
  if (!OptionsAllowed) return FailShellRun(u"Argument check with command filter failed");
  if (DoQueryCommand(ImageFileName)) {
    TraceExit("ShellFlashMain", u"Query command");
    return TRUE;
  }
  if (const CHAR16 *Reason = CheckOptionConflicts()) return FailShellRun(Reason);
  if (!FuncChk_configure(ImageFileName)) return FailShellRun(u"failed");
  DumpAndPassIniSettings();
  if (IsHelpOnlyRun()) {
    ShowUtilityBanner(1);
    ShowUtilityUsage();
    TraceExit("ShellFlashMain", u"Show help");
    return TRUE;
  }
  PassParamForBiosReference();
  PassParameterStringToBios();

  if (IniSettings.CommonFlash.EnableCommonFlash == 1) {
    FuncCommonFlash();
    if (!CheckCommonFlashPermit()) return FailShellRun(u"CommonFlash not allow to flash");
  }
  if (PlatformVendorRules().ShellRunChecksPassword && !CheckPassword()) return FailShellRun(u"Password check failed");
  if (!CheckPowerStatus()) return FailShellRun(u"Power check failed");
  if (!FuncUpd_Legacy(ImageFileName)) return FailShellRun(u"BIOS update failed");
  if (const CHAR16 *Reason = UpdateCapsuleDeviceFirmwareThenEc()) return FailShellRun(Reason);

  if (IniSettings.AutoWakeup.Flag == 1) SetAutoWakeup(IniSettings.AutoWakeup.interval);
  PrintScreenMessage(u"\r\n                           Update Progress: Completed\r\n");
  if (!IsSecurePlatform()) PauseIfRequested();
  TraceExit("ShellFlashMain");
  return TRUE;
}
