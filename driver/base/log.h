// The leveled logger, the entry and exit trace and the hex dump of the log.
#pragma once

#include "uefi/base.h"

// Level 0 reaches the file whenever file logging is on; the trace is level 2,
// details level 4. The threshold is the highest level that reaches the file.
enum LogLevel : UINT8 {
  LogLevelKey = 0,
  LogLevelTrace = 2,
  LogLevelDetail = 4,
};

struct LogSwitchBytes {
  UINT8 ToFile;
  UINT8 OnScreen;
  UINT8 Threshold;
  UINT8 FileNameReady;  // log file name formatted (first message ever)
};
extern LogSwitchBytes LogSwitches;  // all 0 at load: every message is dropped

void SetLogSetting(UINT8 ToFile, UINT8 Threshold, UINT8 OnScreen);

// Where the file half of the log goes: the run's log set-up installs the file
// helpers' append here, so this layer knows nothing of files or volumes. With
// no sink installed, messages reach the console only.
using LogFileSink = BOOLEAN (*)(const CHAR16 *Name, const VOID *Data, UINT32 Size);
void SetLogFileSink(LogFileSink Sink);
UINT8 IsLogToFileEnabled();
UINT8 IsLogOnScreenEnabled();

// Formats one message (at most 4095 characters), echoes it on the console
// when OnScreen is set, and appends its first 1024 characters (low bytes) to
// the log file in the current directory when ToFile is set and Level does not
// exceed the threshold.
void LogMessage(UINT8 Level, const CHAR16 *Format, ...);
const CHAR16 *GetSecureLogFileName();

// "===> name" and "<=== name" or "<=== name (reason)" at the trace level.
void TraceEnter(const CHAR8 *FunctionName);
void TraceExit(const CHAR8 *FunctionName, const CHAR16 *Reason = nullptr);

// Rows of 16 bytes (offset, hex, text) to the log at the detail level.
void DumpHexData(const VOID *Data, UINT32 Length);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetLogAtLoad();
