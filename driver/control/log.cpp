/*
 * Keeps the three log switches in LogSwitches and returns the to-file and on-screen ones. The
 * message, trace and hex-dump calls do nothing, and the secure log name is a fixed string.
 */
#include "control/log.h"

LogSwitchBytes LogSwitches = {};

void SetLogSetting(UINT8 ToFile, UINT8 Threshold, UINT8 OnScreen) {
  LogSwitches.ToFile = ToFile;
  LogSwitches.Threshold = Threshold;
  LogSwitches.OnScreen = OnScreen;
}
UINT8 IsLogToFileEnabled() { return LogSwitches.ToFile; }
UINT8 IsLogOnScreenEnabled() { return LogSwitches.OnScreen; }
void LogMessage(UINT8, const CHAR16 *, ...) {}
const CHAR16 *GetSecureLogFileName() { return u"KESTRO-Secure.Log"; }
void TraceEnter(const CHAR8 *) {}
void TraceExit(const CHAR8 *, const CHAR16 *) {}
void DumpHexData(const VOID *, UINT32) {}
