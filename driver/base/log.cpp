/*
 * Formats each log message once into shared buffers, then shows it on screen when OnScreen is set
 * and hands it to the file sink when ToFile is set and the level passes Threshold. The file name
 * is filled in on the first LogMessage call. A message raised while another is being written is
 * dropped. DumpHexData feeds its rows through LogMessage at detail level, and ResetLogAtLoad
 * returns every switch, buffer and the sink to their load values.
 */
#include "base/log.h"

#include "base/console.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "uefi/print.h"

LogSwitchBytes LogSwitches = {};

namespace {

constexpr UINT32 kNameChars = 512;
constexpr UINT32 kLogMessageChars = 4096;  // 8192 bytes: 4095 characters and the terminator
constexpr UINT32 kFileTextBytes = 4096;

CHAR16 LogFileName[kNameChars];
CHAR16 LogText[kLogMessageChars];
CHAR8 LogFileText[kFileTextBytes];
// Set while a message is being written: a message raised on the way (by the
// file helpers, say) would overwrite the shared buffers, so it is dropped.
bool Writing = false;
LogFileSink FileSink = nullptr;

// A level at or below Threshold reaches the file; for example, Threshold 2 passes levels 0, 1 and
// 2.
bool ReachesFile(UINT8 Level) { return LogSwitches.ToFile != 0 && Level <= LogSwitches.Threshold; }

// Nothing to do for a message that neither shows nor reaches the file; the
// formatting is skipped then.
bool IsWanted(UINT8 Level) { return LogSwitches.OnScreen != 0 || ReachesFile(Level); }

}  // namespace

void SetLogFileSink(LogFileSink Sink) { FileSink = Sink; }

void SetLogSetting(UINT8 ToFile, UINT8 Threshold, UINT8 OnScreen) {
  LogSwitches.ToFile = ToFile;
  LogSwitches.Threshold = Threshold;
  LogSwitches.OnScreen = OnScreen;
}

UINT8 IsLogToFileEnabled() { return LogSwitches.ToFile; }
UINT8 IsLogOnScreenEnabled() { return LogSwitches.OnScreen; }

const CHAR16 *GetSecureLogFileName() { return u"KESTRO-Secure.Log"; }

void LogMessage(UINT8 Level, const CHAR16 *Format, ...) {
  // This runs even for a message that is then dropped; ResetLogAtLoad clears FileNameReady along
  // with the other switches.
  if (!LogSwitches.FileNameReady) {
    UnicodeSPrint(LogFileName, sizeof(LogFileName), u"%s", GetSecureLogFileName());
    LogSwitches.FileNameReady = 1;
  }
  if (Format == nullptr || Writing || !IsWanted(Level)) return;
  Writing = true;

  ZeroBuffer(LogText, sizeof(LogText));
  va_list Args;
  va_start(Args, Format);
  UnicodeVSPrint(LogText, sizeof(LogText), Format, Args);
  va_end(Args);

  // The screen copy does not depend on the level, only on OnScreen.
  if (LogSwitches.OnScreen) PrintScreenMessage(u"%s", LogText);

  if (ReachesFile(Level)) {
    ZeroBuffer(LogFileText, sizeof(LogFileText));
    UnicodeToAscii(LogText, LogFileText, sizeof(LogFileText));
    // A failed write is ignored: the file only loses this message.
    if (FileSink != nullptr) FileSink(LogFileName, LogFileText, GetAsciiStringLength(LogFileText));
  }
  Writing = false;
}

void TraceEnter(const CHAR8 *FunctionName) { LogMessage(LogLevelTrace, u"===> %a\r\n", FunctionName); }

void TraceExit(const CHAR8 *FunctionName, const CHAR16 *Reason) {
  if (Reason != nullptr)
    LogMessage(LogLevelTrace, u"<=== %a (%s)\r\n", FunctionName, Reason);
  else
    LogMessage(LogLevelTrace, u"<=== %a\r\n", FunctionName);
}

void DumpHexData(const VOID *Data, UINT32 Length) {
  // Returns before any row is formatted when no message at detail level would be kept.
  if (!IsWanted(LogLevelDetail)) return;
  // A null pointer with zero length gets past this check and prints one row with the offset only,
  // because the loop always emits a row before it tests Remaining.
  if (Data == nullptr && Length != 0) return;
  const auto *Bytes = static_cast<const UINT8 *>(Data);
  static const CHAR16 HexDigits[] = u"0123456789ABCDEF";
  CHAR16 Line[128];  // 256 bytes
  CHAR16 HexColumn[64];
  CHAR16 TextColumn[64];
  for (UINT32 Row = 0, Remaining = Length;; ++Row) {
    const UINT32 RowBytes = Remaining < 16 ? Remaining : 16;
    UINT32 Hex = 0;
    for (UINT32 i = 0; i < RowBytes; ++i) {
      const UINT8 Byte = Bytes[Row * 16 + i];
      HexColumn[Hex++] = HexDigits[Byte >> 4];
      HexColumn[Hex++] = HexDigits[Byte & 0xF];
      // A dash follows the eighth byte and splits the row into two groups of eight.
      HexColumn[Hex++] = i == 7 ? u'-' : u' ';
      // Bytes outside 0x20 to 0x7A show as dots, so the characters after 'z' do too.
      TextColumn[i] = (Byte >= 0x20 && Byte <= 0x7A) ? Byte : u'.';
    }
    HexColumn[Hex] = 0;
    TextColumn[RowBytes] = 0;
    // The hex column is padded to 48 characters, three per byte for 16 bytes, so a short last row
    // keeps the text column aligned; for 20 bytes the rows start at 0000 and 0010.
    UnicodeSPrint(Line, sizeof(Line), u"%04X:  %-48s    %s\r\n", Row * 16, HexColumn, TextColumn);
    LogMessage(LogLevelDetail, u"%s", Line);
    if (Remaining <= RowBytes) break;
    Remaining -= RowBytes;
  }
}

VOID ResetLogAtLoad() {
  ZeroVariable(LogSwitches);
  ZeroVariable(LogFileName);
  ZeroVariable(LogText);
  ZeroVariable(LogFileText);
  Writing = false;
  FileSink = nullptr;
}
