// The option filter of package mode: only the package's allowed options pass.
#include "base/console.h"
#include "base/log.h"
#include "base/string_helpers.h"
#include "firmware/images/packages.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

constexpr UINT32 kArgumentChars = 1024;
constexpr UINT32 kListChars = 256 + 3;

BOOLEAN Refuse(const CHAR16 *Argument, const CHAR16 *Reason) {
  PrintScreenMessage(u"Error command: %s (Not supports on current package)\r\n", Argument);
  TraceExit("CheckWithPackageArgumentFilter", Reason);
  return FALSE;
}

// The option's name alone: the argument cut before its value. The cut is at
// the first '=' or ':', whichever comes first, so no part of a typed
// password ("-pwd:a=b") is ever printed.
VOID CutOptionName(const CHAR16 *Argument, CHAR16 *Name) {
  UINT32 i = 0;
  for (; i + 1 < kArgumentChars && Argument[i] != 0 && Argument[i] != u'=' && Argument[i] != u':'; ++i)
    Name[i] = Argument[i];
  Name[i] = 0;
}

}  // namespace

BOOLEAN CheckWithPackageArgumentFilter(CHAR16 **Argv, UINT32 Argc) {
  TraceEnter("CheckWithPackageArgumentFilter");
  CHAR8 *Allowed = NULL;
  GetPackageArguments(NULL, &Allowed);
  if (IsAsciiStringEmpty(Allowed)) {
    LogMessage(LogLevelDetail, u" Package argument filter disabled. (No argument is allowed.)");
    if (Argc <= 1) {
      TraceExit("CheckWithPackageArgumentFilter");
      return TRUE;
    }
    return Refuse(Argv[1], u"Invalid command, not allow command");
  }
  CHAR8 List[kListChars] = {};
  AsciiSPrint(List, sizeof(List), " %a ", Allowed);
  for (CHAR8 *C = List; *C != 0; ++C)
    if (*C == '/') *C = '-';
  AsciiStrToLower(List);
  LogMessage(LogLevelDetail, u" Package valid command (%a)\r\n", List);

  for (UINT32 i = 1; i < Argc; ++i) {
    if (Argv[i] == NULL) continue;
    CHAR16 Name[kArgumentChars] = {};
    CutOptionName(Argv[i], Name);
    if (Name[0] == 0) continue;
    CHAR8 Word[kArgumentChars + 4] = {};
    CHAR8 AsciiName[kArgumentChars] = {};
    UnicodeToAscii(Name + 1, AsciiName, sizeof(AsciiName));
    AsciiSPrint(Word, sizeof(Word), " -%a ", AsciiName);
    AsciiStrToLower(Word);
    LogMessage(LogLevelDetail, u" Command (%a)\r\n", Word);
    if (AsciiStrStr(List, Word) == NULL) return Refuse(Name, u"Invalid command, not in support list");
  }
  TraceExit("CheckWithPackageArgumentFilter");
  return TRUE;
}
