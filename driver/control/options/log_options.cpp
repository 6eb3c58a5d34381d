#include "control/options/log_options.h"

#include "control/files/command_line.h"
#include "control/output/log.h"
#include "control/run/run_mode.h"
#include "control/config/ini_settings.h"
#include "control/helpers/number_helpers.h"
#include "control/helpers/string_helpers.h"
#include "control/helpers/tokenizers.h"

static constexpr UINT8 DEBUG_LOG_LEVEL = 4;

// What the pre-scan of this run found.
static UINT8 DebugToFile = 0;
static UINT8 DebugOnScreen = 0;

VOID ProcessDebugArgument() {
  DebugToFile = 0;
  DebugOnScreen = 0;
  CHAR16 **List = GetArgumentList();
  for (UINT32 i = 1; i < GetArgumentCount(); ++i) {
    if (IsWholeOption(List[i], u"dbg")) DebugToFile = 1;
    if (IsWholeOption(List[i], u"sdbg")) DebugOnScreen = 1;
  }
  UINT8 Level = (DebugToFile || DebugOnScreen) ? DEBUG_LOG_LEVEL : 0;
  SetLogSetting(DebugToFile, Level, DebugOnScreen);
}

BOOLEAN InitLogSetting() {
  IniLogFileSettings LogFile = {};
  IniLogFile(0, &LogFile);
  IniLogFile(1, &LogFile);
  // A capsule run has no command line: an earlier shell run's options of the
  // same load do not count.
  const BOOLEAN Shell = IsUefiMode() == FlashRunModeShell;
  const UINT8 OptionToFile = Shell ? DebugToFile : 0;
  const UINT8 OptionOnScreen = Shell ? DebugOnScreen : 0;
  UINT8 ToFile = OptionToFile ? 1 : LogFile.Flag;
  UINT8 OnScreen = OptionOnScreen ? 1 : LogFile.LogOnScreen;
  // Either option asks for every detail; otherwise the setting's own level
  // is the threshold. The higher of the two wins.
  UINT8 Threshold = LogFile.Level;
  if ((OptionToFile || OptionOnScreen) && Threshold < DEBUG_LOG_LEVEL) Threshold = DEBUG_LOG_LEVEL;
  SetLogSetting(ToFile, Threshold, OnScreen);
  return TRUE;
}
