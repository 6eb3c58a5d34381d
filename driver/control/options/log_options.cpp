#include "control/options/log_options.h"

#include "control/files/command_line.h"
#include "control/files/files.h"
#include "base/log.h"
#include "base/run_mode.h"
#include "control/config/settings_walker.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"

static constexpr UINT8 DEBUG_LOG_LEVEL = 4;

// What the pre-scan of this run found.
static UINT8 DebugToFile = 0;
static UINT8 DebugOnScreen = 0;

// The log's file half goes through the file helpers, into the current directory.
static VOID ApplyLogSetting(UINT8 ToFile, UINT8 Threshold, UINT8 OnScreen) {
  SetLogFileSink(AppendBufferToFile);
  SetLogSetting(ToFile, Threshold, OnScreen);
}

VOID ProcessDebugArgument() {
  DebugToFile = 0;
  DebugOnScreen = 0;
  CHAR16 **List = GetArgumentList();
  for (UINT32 i = 1; i < GetArgumentCount(); ++i) {
    if (IsWholeOption(List[i], u"dbg")) DebugToFile = 1;
    if (IsWholeOption(List[i], u"sdbg")) DebugOnScreen = 1;
  }
  UINT8 Level = (DebugToFile || DebugOnScreen) ? DEBUG_LOG_LEVEL : 0;
  ApplyLogSetting(DebugToFile, Level, DebugOnScreen);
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
  ApplyLogSetting(ToFile, Threshold, OnScreen);
  return TRUE;
}

VOID ResetLogOptionsAtLoad() {
  DebugToFile = 0;
  DebugOnScreen = 0;
}
