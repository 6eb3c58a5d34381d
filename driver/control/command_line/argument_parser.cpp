#include "control/command_line/argument_parser.h"

#include "control/output/banner.h"
#include "control/files/command_line.h"
#include "control/command_line/consumed_arguments.h"
#include "control/command_line/command_table.h"
#include "control/command_line/force_type.h"
#include "control/command_line/option_records.h"
#include "control/command_line/option_values.h"
#include "control/command_line/password_mask.h"
#include "base/console.h"
#include "control/options/customer_parameter.h"
#include "control/options/fd_extraction.h"
#include "base/log.h"
#include "control/config/override_variables.h"
#include "control/options/address_range_option.h"
#include "control/options/region_options.h"
#include "control/options/retry_options.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "firmware/components/customize_data.h"
#include "firmware/images/packages.h"
#include "firmware/update/protect_area_flash.h"
#include "firmware/layout/rom_region_types.h"
#include "uefi/memory.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

// What a matched option does beyond writing its log line.
enum class OptionAction : UINT8 {
  SetIds,       // sets Id and, when not CMD_END, Id2
  None,         // accepted; a pre-pass or the log set-up handled it
  Acb,          // -ac cleared, -ab set
  ForceRegion,  // SetSkipRegionType(Type), then Id
  Bios,
  RangeUpdate,  // -e:
  Edt,
  EcFile,       // -ecver:, -extec:
  NativeMeFile,
  ForceType,    // -ft:
  OemId,
  Password,     // -p=
  ProtectArea,  // -pbi:
  PwdPassword,  // -pwd:
  SmiRetry,
  VerifyRetry,
};

struct OptionRow {
  const CHAR16 *Word;     // without the '-' or '/' prefix
  BOOLEAN Exact;          // the token must end where the word ends
  const CHAR16 *LogLine;  // NULL: no log line
  OptionAction Action;
  UINT8 Id;
  UINT8 Id2;
  UINT8 Type;  // region type of the force-flash options
};

// In the order the options are tried. Each token is matched against the
// rows that begin with its first character, so the order inside a group is
// the order that decides.
constexpr OptionRow OptionTable[] = {
    {u"h", TRUE, u" Command -h\r\n", OptionAction::SetIds, CMD_HELP, CMD_END, 0},
    {u"?", TRUE, u" Command -h\r\n", OptionAction::SetIds, CMD_HELP, CMD_END, 0},
    {u"ab", TRUE, u" Command -ab\r\n", OptionAction::SetIds, CMD_BATTERY_CHECK, CMD_END, 0},
    {u"ac", TRUE, u" Command -ac\r\n", OptionAction::SetIds, CMD_NO_AC_CHECK, CMD_END, 0},
    {u"acb", TRUE, u" Command -acb\r\n", OptionAction::Acb, CMD_END, CMD_END, 0},
    {u"all", TRUE, u" Command -all\r\n", OptionAction::SetIds, CMD_FORCE_ALL, CMD_END, 0},
    {u"alp", TRUE, u" Command -alp\r\n", OptionAction::SetIds, CMD_FORCE_ALP, CMD_END, 0},
    {u"b", TRUE, u" Command -b\r\n", OptionAction::ForceRegion, CMD_FORCE_PEI, CMD_END, ROM_REGION_PEI},
    {u"bios", TRUE, u" Command -bios\r\n", OptionAction::Bios, CMD_REGION_BIOS, CMD_END, 0},
    {u"dbg", TRUE, u" Command -dbg\r\n", OptionAction::None, CMD_END, CMD_END, 0},
    {u"dc", TRUE, u" Command -dc\r\n", OptionAction::SetIds, CMD_DISABLE_COMPARE, CMD_END, 0},
    {u"desc", TRUE, u" Command -desc\r\n", OptionAction::SetIds, CMD_REGION_DESC, CMD_END, 0},
    {u"di", TRUE, u" Command -di\r\n", OptionAction::SetIds, CMD_DISABLE_ID, CMD_END, 0},
    {u"e:", FALSE, u" Command -e:\r\n", OptionAction::RangeUpdate, CMD_END, CMD_END, 0},
    {u"ec", TRUE, u" Command -ec\r\n", OptionAction::SetIds, CMD_EC, CMD_REGION_EC, 0},
    {u"ecp", TRUE, u" Command -ecp\r\n", OptionAction::SetIds, CMD_EC_PERCENT, CMD_END, 0},
    {u"ecb", TRUE, u" Command -ecb\r\n", OptionAction::SetIds, CMD_EC_WITH_BIOS, CMD_END, 0},
    {u"ecbp", TRUE, u" Command -ecbp\r\n", OptionAction::SetIds, CMD_EC_BIOS_PERCENT, CMD_END, 0},
    {u"ec_crisis", TRUE, u" Command -ec_crisis\r\n", OptionAction::SetIds, CMD_EC_CRISIS, CMD_END, 0},
    {u"eob", TRUE, u" Command -eob\r\n", OptionAction::SetIds, CMD_EC_ONLY_BIOS, CMD_END, 0},
    {u"edt", FALSE, u" Command -edt\r\n", OptionAction::Edt, CMD_EDT, CMD_END, 0},
    {u"ecver:", FALSE, u" Command -ecver:%s\r\n", OptionAction::EcFile, CMD_EC_VERSION, CMD_END, 0},
    {u"extec:", FALSE, u" Command -extec:%s\r\n", OptionAction::EcFile, CMD_EXTERNAL_EC, CMD_END, 0},
    {u"extrfd", TRUE, NULL, OptionAction::None, CMD_END, CMD_END, 0},
    {u"fd", TRUE, u" Command -fd\r\n", OptionAction::ForceRegion, CMD_FORCE_DXE, CMD_END, ROM_REGION_DXE},
    {u"fe", TRUE, u" Command -fe\r\n", OptionAction::ForceRegion, CMD_FORCE_EC, CMD_END, ROM_REGION_EC},
    {u"fl", TRUE, u" Command -fl\r\n", OptionAction::ForceRegion, CMD_FORCE_LOGO, CMD_END, ROM_REGION_LOGO},
    {u"fm", TRUE, u" Command -fm\r\n", OptionAction::ForceRegion, CMD_FORCE_MICROCODE, CMD_END,
     ROM_REGION_MICROCODE},
    {u"fn", TRUE, u" Command -fn\r\n", OptionAction::ForceRegion, CMD_FORCE_OEM_NVS, CMD_END,
     ROM_REGION_OEM_NVS},
    {u"fp", TRUE, u" Command -fp\r\n", OptionAction::ForceRegion, CMD_FORCE_PASSWORD, CMD_END,
     ROM_REGION_PASSWORD},
    {u"ft:", FALSE, u" Command -ft:\r\n", OptionAction::ForceType, CMD_FORCE_TYPE, CMD_END, 0},
    {u"fv", TRUE, u" Command -fv\r\n", OptionAction::ForceRegion, CMD_FORCE_VARIABLE, CMD_END,
     ROM_REGION_VARIABLE},
    {u"forceit", TRUE, u" Command -forceit\r\n", OptionAction::SetIds, CMD_FORCE_IT, CMD_END, 0},
    {u"g", TRUE, u" Command -g\r\n", OptionAction::SetIds, CMD_SAVE_ROM, CMD_END, 0},
    {u"gbe", TRUE, u" Command -gbe\r\n", OptionAction::SetIds, CMD_REGION_GBE, CMD_END, 0},
    {u"mc", TRUE, u" Command -mc\r\n", OptionAction::SetIds, CMD_SKIP_MODEL_CHECK, CMD_END, 0},
    {u"me", TRUE, u" Command -me\r\n", OptionAction::SetIds, CMD_REGION_ME, CMD_END, 0},
    {u"mfg", TRUE, u" Command -mfg\r\n", OptionAction::SetIds, CMD_MFG, CMD_END, 0},
    {u"n", TRUE, u" Command -n\r\n", OptionAction::SetIds, CMD_NO_REBOOT, CMD_END, 0},
    {u"nativeme:", FALSE, u" Command -nativeme:%s\r\n", OptionAction::NativeMeFile, CMD_NATIVE_ME,
     CMD_END, 0},
    {u"nopause", TRUE, u" Command -nopause\r\n", OptionAction::SetIds, CMD_NO_PAUSE, CMD_END, 0},
    {u"OemCus", TRUE, u" Command -OemCus\r\n", OptionAction::None, CMD_END, CMD_END, 0},
    {u"oemid:", FALSE, u" Command -oemid:%s\r\n", OptionAction::OemId, CMD_END, CMD_END, 0},
    {u"p=", FALSE, u" Command -p=%s\r\n", OptionAction::Password, CMD_END, CMD_END, 0},
    {u"pbi:", FALSE, u" Command -pbi:\r\n", OptionAction::ProtectArea, CMD_END, CMD_END, 0},
    {u"pdr", TRUE, u" Command -pdr\r\n", OptionAction::SetIds, CMD_REGION_PDR, CMD_END, 0},
    {u"pi", TRUE, u" Command -pi\r\n", OptionAction::SetIds, CMD_QUERY_BVDT, CMD_END, 0},
    {u"pq", TRUE, u" Command -pq\r\n", OptionAction::SetIds, CMD_QUERY_PROTECT, CMD_END, 0},
    {u"pr", TRUE, u" Command -pr\r\n", OptionAction::SetIds, CMD_QUERY_EXTERNAL, CMD_END, 0},
    {u"ppriv", TRUE, u" Command -priv\r\n", OptionAction::SetIds, CMD_QUERY_PRIVATE, CMD_END, 0},
    {u"priv", TRUE, u" Command -priv\r\n", OptionAction::SetIds, CMD_QUERY_PRIVATE, CMD_END, 0},
    {u"pw", TRUE, u" Command -pw\r\n", OptionAction::SetIds, CMD_QUERY_WHOLE, CMD_END, 0},
    {u"pwd:", FALSE, u" Command -pwd:\r\n", OptionAction::PwdPassword, CMD_END, CMD_END, 0},
    {u"r", TRUE, u" Command -r\r\n", OptionAction::SetIds, CMD_REBOOT, CMD_END, 0},
    {u"rt:", FALSE, u" Command -rt:\r\n", OptionAction::SmiRetry, CMD_SMI_RETRY, CMD_END, 0},
    {u"s", TRUE, u" Command -s\r\n", OptionAction::SetIds, CMD_SHUTDOWN, CMD_END, 0},
    {u"sdbg", TRUE, u" Command -sdbg\r\n", OptionAction::None, CMD_END, CMD_END, 0},
    {u"skipsbp", TRUE, u" Command -skipsbp\r\n", OptionAction::SetIds, CMD_SKIP_SBP, CMD_END, 0},
    {u"u", TRUE, u" Command -u\r\n", OptionAction::SetIds, CMD_CONFIRM, CMD_END, 0},
    {u"ufc", TRUE, u" Command -ufc\r\n", OptionAction::SetIds, CMD_UPDATE_FACTORY, CMD_END, 0},
    {u"unvs", TRUE, u" Command -unvs\r\n", OptionAction::SetIds, CMD_UPDATE_NVS, CMD_END, 0},
    {u"vrt:", FALSE, u" Command -vrt:\r\n", OptionAction::VerifyRetry, CMD_VERIFY_RETRY, CMD_END, 0},
};

// What each action stores, as the option records name it.
constexpr OptionValue StoredValue(OptionAction Action) {
  switch (Action) {
    case OptionAction::Acb:
      return OptionValue::AcBattery;
    case OptionAction::ForceRegion:
      return OptionValue::SkipRegion;
    case OptionAction::Bios:
      return OptionValue::BiosRegion;
    case OptionAction::RangeUpdate:
      return OptionValue::RangeUpdate;
    case OptionAction::Edt:
      return OptionValue::EdtData;
    case OptionAction::EcFile:
      return OptionValue::EcFileName;
    case OptionAction::NativeMeFile:
      return OptionValue::NativeMeFileName;
    case OptionAction::ForceType:
      return OptionValue::ForceType;
    case OptionAction::OemId:
      return OptionValue::OemIdGuid;
    case OptionAction::ProtectArea:
      return OptionValue::ProtectArea;
    case OptionAction::SmiRetry:
      return OptionValue::SmiRetry;
    case OptionAction::VerifyRetry:
      return OptionValue::VerifyRetry;
    default:
      return OptionValue::None;
  }
}

// The words agree with the option records: a row sets the flags of exactly
// the records that own its word, stores what the record says, and every
// record's word has a row.
constexpr bool WordsMatchRecords() {
  for (const OptionRow &Row : OptionTable) {
    for (const OptionRecord &Record : kOptionRecords) {
      if (!option_record_text::HasWord(Record, Row.Word)) continue;
      if (Record.Id == Row.Id || Row.Id == CMD_END) {
        if (Record.Id != Row.Id && Record.Id != CMD_END && Row.Action != OptionAction::None) return false;
        if (StoredValue(Row.Action) != Record.Value) return false;
        if (Record.Value == OptionValue::SkipRegion && Record.RegionType != Row.Type) return false;
      } else if (Record.Id != Row.Id2 || Record.Value != OptionValue::None) {
        return false;
      }
    }
    const UINT8 Ids[2] = {Row.Id, Row.Id2};
    for (const UINT8 Id : Ids) {
      if (Id == CMD_END) continue;
      const OptionRecord *Record = FindOptionRecord(Id);
      if (Record == NULL || !option_record_text::HasWord(*Record, Row.Word)) return false;
    }
  }
  for (const OptionRecord &Record : kOptionRecords) {
    for (const CHAR16 *Word : Record.Words) {
      if (Word == NULL) continue;
      bool Parsed = false;
      for (const OptionRow &Row : OptionTable) Parsed = Parsed || option_record_text::Equal(Row.Word, Word);
      if (!Parsed) return false;
    }
  }
  return true;
}
static_assert(WordsMatchRecords(), "option words and option records agree");

// Characters of the value that a value option may carry, terminator included
// (the longest token fits the token buffer of the joined text).
constexpr UINT32 GUID_TEXT_CHARS = 64;

const OptionRow *FindOption(const CHAR16 *Word) {
  for (const OptionRow &Row : OptionTable) {
    if (FoldAsciiCase(Row.Word[0]) != FoldAsciiCase(Word[0])) continue;
    INT32 Length = (INT32)StrLen(Row.Word);
    if (CompareUnicodeStringN(2, Word, Row.Word, Row.Exact ? Length + 1 : Length)) return &Row;
  }
  return NULL;
}

VOID SetIds(const OptionRow &Row) {
  if (Row.Id != CMD_END) SetCommandFlag(Row.Id, 1);
  if (Row.Id2 != CMD_END) SetCommandFlag(Row.Id2, 1);
}

// The "-oemid:" value, parsed from a bounded copy (the parser splits it).
BOOLEAN ParseOemId(const CHAR16 *Value) {
  CHAR16 Text[GUID_TEXT_CHARS] = {};
  if (StrnLenS(Value, GUID_TEXT_CHARS) >= GUID_TEXT_CHARS) return FALSE;
  StrCpyS(Text, GUID_TEXT_CHARS, Value);
  EFI_GUID Guid = {};
  if (!ConvertGuidStringToStructure(Text, &Guid)) return FALSE;
  StoreOemIdGuid(&Guid);
  return TRUE;
}

// Applies a matched option; NULL on success, else the trace reason.
const CHAR16 *ApplyOption(const OptionRow &Row, const CHAR16 *Token, const CHAR16 *Value) {
  switch (Row.Action) {
    case OptionAction::SetIds:
      SetIds(Row);
      return NULL;
    case OptionAction::None:
      return NULL;
    case OptionAction::Acb:
      SetCommandFlag(CMD_NO_AC_CHECK, 0);
      SetCommandFlag(CMD_BATTERY_CHECK, 1);
      return NULL;
    case OptionAction::ForceRegion:
      SetSkipRegionType(Row.Type);
      SetIds(Row);
      return NULL;
    case OptionAction::Bios:
      SetBiosRegionCommand();
      SetIds(Row);
      return NULL;
    case OptionAction::RangeUpdate:
      ProcessCommandE(Value);
      return NULL;
    case OptionAction::Edt:
      if (!AddEdtCommand(Token + 1)) return u"Invalid command";
      SetIds(Row);
      return NULL;
    case OptionAction::EcFile:
      if (!StoreExternalEcFileName(Value)) return u"Invalid command";
      SetIds(Row);
      return NULL;
    case OptionAction::NativeMeFile:
      if (!StoreNativeMeFileName(Value)) return u"Invalid command";
      SetIds(Row);
      return NULL;
    case OptionAction::ForceType: {
      UINT8 Type;
      if (!ParseForceType(Value, &Type)) return u"Invalid command";
      SetSkipRegionType(Type);
      SetIds(Row);
      return NULL;
    }
    case OptionAction::OemId:
      if (!ParseOemId(Value)) return u"Process GUID string failed";
      return NULL;
    case OptionAction::Password:
      if (!StorePasswordArgument(Value)) return u"Invalid command";
      return NULL;
    case OptionAction::ProtectArea:
      // A value that does not convert gives type 0.
      SetPbiCommand(1, (UINT8)UnicodeHexToValue(Value));
      return NULL;
    case OptionAction::PwdPassword:
      if (!StorePwdCommandPassword(Value)) return u"Invalid command";
      return NULL;
    case OptionAction::SmiRetry:
      SetIds(Row);
      ProcessSmiRetryArgument(Value);
      return NULL;
    case OptionAction::VerifyRetry:
      SetIds(Row);
      ProcessVerifyRetryArgument(Value);
      return NULL;
  }
  return u"Invalid command";
}

VOID LogOption(const OptionRow &Row, const CHAR16 *Value) {
  if (Row.LogLine == NULL) return;
  if (Row.Action == OptionAction::Password) {
    // The log line shows the password as '*' only.
    CHAR16 Masked[OPTION_PASSWORD_CHARS] = {};
    UINT32 Length = (UINT32)StrnLenS(Value, OPTION_PASSWORD_CHARS - 1);
    for (UINT32 i = 0; i < Length; ++i) Masked[i] = u'*';
    LogMessage(4, Row.LogLine, Masked);
    return;
  }
  LogMessage(4, Row.LogLine, Value);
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
  const OptionRow *Row = FindOption(Token + 1);
  if (Row == NULL) {
    TraceExit("ProcessOneArgument", u"Invalid command");
    return FALSE;
  }
  const CHAR16 *Value = Token + 1 + StrLen(Row->Word);
  LogOption(*Row, Value);
  const CHAR16 *Reason = ApplyOption(*Row, Token, Value);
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
