// The OEM ME update through Intel's ME update tool: a one-line script that
// the front end runs through its shell-execute callback, then the tool's
// "error.log".
#include "control/config/ini_settings.h"
#include "control/files/files.h"
#include "control/files/shell_execute.h"
#include "base/memory_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/me_update.h"
#include "firmware/images/packages.h"
#include "firmware/transport/zenti_transport.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

constexpr const CHAR16 *kTool = u"FwUpdLcl.efi";
constexpr const CHAR8 *kToolAscii = "FwUpdLcl.efi";
constexpr const CHAR16 *kScript = u"FwUpdZMB.nsh";
constexpr const CHAR16 *kErrorLog = u"error.log";
constexpr UINT32 kScriptChars = 1024;  // 1023 and the NUL
constexpr UINT32 kMePathChars = 512;

BOOLEAN IsNameCharacter(CHAR8 C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '.' || C == '_' ||
         C == '-';
}

BOOLEAN IsCommandCharacter(CHAR8 C) { return IsNameCharacter(C) || C == ':' || C == '=' || C == '/'; }

// A plain file name: name characters only, not an option, not "." or "..".
BOOLEAN IsPlainFileName(const CHAR8 *Name) {
  BOOLEAN OnlyDots = TRUE;
  for (const CHAR8 *C = Name; *C != 0; ++C) {
    if (!IsNameCharacter(*C)) return FALSE;
    if (*C != '.') OnlyDots = FALSE;
  }
  return Name[0] != 0 && Name[0] != '-' && !OnlyDots;
}

// Words of command characters separated by blanks: nothing the shell would
// take as another command, a redirection or a variable.
BOOLEAN IsPlainCommand(const CHAR8 *Command) {
  for (const CHAR8 *C = Command; *C != 0; ++C)
    if (*C != ' ' && !IsCommandCharacter(*C)) return FALSE;
  return TRUE;
}

// A resource of the package written into the current directory; a file the
// user already has is used as it is and never overwritten. *Written tells
// whether this run wrote it (and so deletes it afterwards).
BOOLEAN FetchResource(const CHAR8 *Name, CHAR16 *WideName, UINT32 WideChars, BOOLEAN *Written) {
  AsciiStrToUnicodeStrS(Name, WideName, WideChars);
  *Written = FALSE;
  if (IsFileExist(WideName)) return TRUE;
  *Written = GetResourceFile(Name);
  return *Written;
}

}  // namespace

BOOLEAN UpdateOemMe() {
  static const CHAR8 Name[] = "UpdateOemMe";
  TraceEnter(Name);
  const CHAR8 *MeFileName = IniSettings.UpdateOEMME.MEFileName;
  const CHAR8 *Command = IniSettings.UpdateOEMME.Command;
  if (MeFileName[0] == 0) {
    TraceExit(Name, u"ME filename is empty");
    return TRUE;
  }
  if (!IsPlainFileName(MeFileName) || !IsPlainCommand(Command)) {
    PrintScreenMessage(u"\r\nError: [UpdateOEMME] MEFileName or Command holds characters that are not allowed.\r\n");
    return ZentiFail(Name, u"ME file name or command not allowed");
  }
  LogMessage(LogLevelDetail, u" Update OEM ME by Intel tool\r\n");

  CHAR16 MeFile[kMePathChars] = {};
  BOOLEAN ToolWritten = FALSE;
  BOOLEAN MeFileWritten = FALSE;
  if (IsPackage()) {
    CHAR16 ToolName[kMePathChars] = {};
    if (!FetchResource(kToolAscii, ToolName, kMePathChars, &ToolWritten)) {
      PrintScreenMessage(u"Warning!\r\n Utility (%a) not found in current package.\r\n", kToolAscii);
      return ZentiFail(Name, u"ME update utility not found in package");
    }
    if (!FetchResource(MeFileName, MeFile, kMePathChars, &MeFileWritten)) {
      if (ToolWritten) DeleteFileIfPresent(kTool);
      PrintScreenMessage(u"Warning!\r\n ME File (%a) not found in current package.\r\n", MeFileName);
      return ZentiFail(Name, u"ME file not found in package");
    }
  }
  // Only the files this run wrote are removed again.
  auto RemoveFetched = [&]() {
    if (ToolWritten) DeleteFileIfPresent(kTool);
    if (MeFileWritten) DeleteFileIfPresent(MeFile);
  };

  if (!IsFileExist(kTool)) {
    LogMessage(LogLevelDetail, u" Utility %s (not found)\r\n", kTool);
    PrintScreenMessage(u"Warning!\r\n Utility %s not found.\r\n", kTool);
    RemoveFetched();
    return ZentiFail(Name, u"ME file not found in package");
  }

  CHAR8 Script[kScriptChars] = {};
  AsciiSPrint(Script, sizeof(Script), "%s -f %a %a", kTool, MeFileName, Command);
  LogMessage(LogLevelDetail, u" Update ME Script: (%a)\r\n", Script);
  if (!WriteBufferToFile(kScript, Script, static_cast<UINT32>(AsciiStrLen(Script)))) {
    LogMessage(LogLevelDetail, u" make script %s failed.\r\n", kScript);
    RemoveFetched();
    return ZentiFail(Name, u"Save update ME script file failed");
  }

  DeleteFileIfPresent(kErrorLog);
  const BOOLEAN Ran = ExecuteShellScript(kScript);
  DeleteFileIfPresent(kScript);
  RemoveFetched();
  if (!Ran) return ZentiFail(Name, u"No shell execute callback");

  CHAR8 *Log = NULL;
  UINT32 LogSize = 0;
  if (ReadFileToBuffer(kErrorLog, reinterpret_cast<VOID **>(&Log), &LogSize) && LogSize > 0) {
    Log[LogSize - 1] = 0;
    PrintScreenMessage(u"\r\n ===== Warning (%s) ========\r\n  %a\r\n ==========\r\n", kTool, Log);
    FreeMemory(&Log);
    return ZentiFail(Name, u"Log file found, error occur");
  }
  FreeMemory(&Log);
  PrintScreenMessage(u"\r\n\r\n");
  TraceExit(Name);
  return TRUE;
}
