#include "control/command_line/argument_parser.h"

#include "base/console.h"
#include "base/log.h"
#include "base/tokenizers.h"
#include "control/command_line/consumed_arguments.h"
#include "control/command_line/option_actions.h"
#include "control/command_line/option_records.h"
#include "control/command_line/option_values.h"
#include "control/command_line/password_mask.h"
#include "control/config/override_variables.h"
#include "control/files/command_line.h"
#include "control/options/customer_parameter.h"
#include "control/options/fd_extraction.h"
#include "control/output/banner.h"
#include "firmware/images/packages.h"
#include "uefi/memory.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

// The command-line option that Text (a token after its prefix character)
// names, and the word it was named by; NULL for none.
const OptionRecord *FindOption(const CHAR16 *Text, const CHAR16 **Word) {
  for (const OptionRecord &Record : kOptionRecords) {
    if (!Record.CommandLine) continue;
    *Word = MatchOptionWord(Record, Text);
    if (*Word != NULL) return &Record;
  }
  return NULL;
}

VOID LogOption(const OptionRecord &Record, const CHAR16 *Value) {
  if (Record.LogLine == NULL) return;
  if (CarriesPassword(Record)) {
    // The log line shows the password as '*' only.
    CHAR16 Masked[OPTION_PASSWORD_CHARS] = {};
    UINT32 Length = (UINT32)StrnLenS(Value, OPTION_PASSWORD_CHARS - 1);
    for (UINT32 i = 0; i < Length; ++i) Masked[i] = u'*';
    LogMessage(LogLevelDetail, Record.LogLine, Masked);
    return;
  }
  LogMessage(LogLevelDetail, Record.LogLine, Value);
}

}  // namespace

BOOLEAN ProcessOneArgument(const CHAR16 *Token) {
  TraceEnter("ProcessOneArgument");
  if (Token == NULL) {
    TraceExit("ProcessOneArgument", u"Input buffer is NULL");
    return FALSE;
  }
  if (Token[0] != u'/' && Token[0] != u'-') {
    TraceExit("ProcessOneArgument", u"Not a valid command");
    return FALSE;
  }
  const CHAR16 *Word = NULL;
  const OptionRecord *Record = FindOption(Token + 1, &Word);
  if (Record == NULL) {
    TraceExit("ProcessOneArgument", u"Invalid command");
    return FALSE;
  }
  const CHAR16 *Value = Token + 1 + StrLen(Word);
  LogOption(*Record, Value);
  const CHAR16 *Reason = ApplyOptionAction(*Record, Token, Value);
  TraceExit("ProcessOneArgument", Reason);
  return Reason == NULL;
}

namespace {

// The refusal of a command line: the banner and the offending token or
// argument, its password value masked.
VOID ShowInvalidCommand(const CHAR16 *Token) {
  CHAR16 Shown[COMMAND_TEXT_CHARS] = {};
  StrnCpyS(Shown, COMMAND_TEXT_CHARS, Token, COMMAND_TEXT_CHARS - 1);
  MaskPasswordArgument(Shown);
  ShowUtilityBanner(0);
  PrintScreenMessage(u"Error command: %s (Invalid command)\r\n", Shown);
}

BOOLEAN IsOptionPrefix(CHAR16 c) { return c == u'-' || c == u'/'; }

// Appends " Argument" to the joined text; FALSE when it does not fit.
BOOLEAN AppendArgument(CHAR16 *Text, const CHAR16 *Argument) {
  UINT64 Used = StrLen(Text);
  UINT64 Length = StrnLenS(Argument, COMMAND_TEXT_CHARS);
  if (Used + 1 + Length >= COMMAND_TEXT_CHARS) return FALSE;
  StrCatS(Text, COMMAND_TEXT_CHARS, u" ");
  StrCatS(Text, COMMAND_TEXT_CHARS, Argument);
  return TRUE;
}

// The package's default arguments (ASCII) appended to the joined text.
BOOLEAN AppendPackageArguments(CHAR16 *Text) {
  CHAR8 *Defaults = NULL;
  GetPackageArguments(&Defaults, NULL);
  if (Defaults == NULL || Defaults[0] == 0) return TRUE;
  CHAR16 Wide[COMMAND_TEXT_CHARS] = {};
  UnicodeSPrint(Wide, sizeof(Wide), u"%a", Defaults);
  if (StrLen(Wide) + 1 >= COMMAND_TEXT_CHARS) return FALSE;
  return AppendArgument(Text, Wide);
}

// Splits the joined text at blanks and parses each token. The first token
// refused ends the parse (the options before it keep their effects).
BOOLEAN ParseCommandText(const CHAR16 *Text) {
  CHAR16 Token[COMMAND_TEXT_CHARS];
  UINT16 Cursor = 0;
  BOOLEAN Result = TRUE;
  while (TRUE) {
    ZeroMem(Token, sizeof(Token));
    if (!GetNextUnicodeToken(Text, u' ', &Cursor, Token, COMMAND_TEXT_CHARS)) break;
    if (Token[0] == 0) continue;
    if (!ProcessOneArgument(Token)) {
      ShowInvalidCommand(Token);
      Result = FALSE;
      break;
    }
  }
  ZeroMem(Token, sizeof(Token));
  return Result;
}

}  // namespace

BOOLEAN ProcessArgument(CHAR16 *FileName, CHAR16 *CommandText) {
  TraceEnter("ProcessArgument");
  UINT32 Count = GetArgumentCount();
  CHAR16 **List = GetArgumentList();
  BOOLEAN Package = IsPackage() != 0;
  UINT32 First = 1;
  ClearConsumedArguments();

  if (Package) {
    if (!CheckWithPackageArgumentFilter(List, Count)) {
      TraceExit("ProcessArgument", u"Some command not pass filter");
      return FALSE;
    }
  } else if (Count >= 2 && List[1] != NULL && !IsOptionPrefix(List[1][0])) {
    // The image file name must fit its field whole: a cut name would name
    // another file.
    if (StrnLenS(List[1], IMAGE_FILE_NAME_CHARS) >= IMAGE_FILE_NAME_CHARS) {
      ShowInvalidCommand(List[1]);
      TraceExit("ProcessArgument", u"Invalid command");
      return FALSE;
    }
    SetImageFileGiven(1);
    if (FileName != NULL) StrCpyS(FileName, IMAGE_FILE_NAME_CHARS, List[1]);
    First = 2;
  }

  if (!ProcessOemCusArgument()) {
    TraceExit("ProcessArgument", u"OEMCUS process failed");
    return FALSE;
  }
  ProcessExtrFdArgument();

  // The joined text begins with a blank. An argument that would not fit
  // whole is refused rather than cut into another option or value, and so
  // is a quoted password holding a blank, which the split at blanks would
  // cut and whose rest would be shown and saved as options.
  CHAR16 Joined[COMMAND_TEXT_CHARS] = {};
  for (UINT32 i = First; i < Count; ++i) {
    if (List[i] == NULL || List[i][0] == 0 || IsArgumentConsumed(i)) continue;
    if (IsPasswordCutByBlank(List[i]) || !AppendArgument(Joined, List[i])) {
      ShowInvalidCommand(List[i]);
      ZeroMem(Joined, sizeof(Joined));
      TraceExit("ProcessArgument", u"Invalid command");
      return FALSE;
    }
  }
  if (Package && !AppendPackageArguments(Joined)) {
    ZeroMem(Joined, sizeof(Joined));
    TraceExit("ProcessArgument", u"Invalid command");
    return FALSE;
  }
  if (CommandText != NULL) StrCpyS(CommandText, COMMAND_TEXT_CHARS, Joined);

  if (Joined[0] == 0) {
    TraceExit("ProcessArgument", u"No command input");
    return TRUE;
  }

  CHAR16 Masked[COMMAND_TEXT_CHARS] = {};
  StrCpyS(Masked, COMMAND_TEXT_CHARS, Joined);
  MaskPasswordValues(Masked);
  SaveCommandLine(Masked);

  BOOLEAN Result = ParseCommandText(Joined);
  ZeroMem(Joined, sizeof(Joined));
  if (!Result) {
    TraceExit("ProcessArgument", u"Invalid command");
    return FALSE;
  }
  TraceExit("ProcessArgument", NULL);
  return TRUE;
}
