// The platform's command filter applied to the options of a shell run.
#include "control/output/banner.h"
#include "control/command_line/command_filter.h"
#include "control/command_line/argument_parser.h"
#include "control/command_line/option_records.h"
#include "control/command_line/password_mask.h"
#include "base/console.h"
#include "base/log.h"
#include "base/string_helpers.h"
#include "firmware/platform/platform_status.h"
#include "uefi/print.h"
#include "uefi/strings.h"

// The longest filter name with its terminator ("-skipsbp").
static constexpr UINTN FILTER_NAME_CHARS = 12;

struct OptionFilterRow {
  UINT8 Group;
  UINT8 Bit;
  CHAR8 Name[FILTER_NAME_CHARS];
};

static constexpr UINTN OPTION_FILTER_ROWS = 41;

struct OptionFilterRows {
  OptionFilterRow Row[OPTION_FILTER_ROWS];
  UINTN Count;
  bool NamesFit;
};

// '-' and the word, lower case, as ASCII.
static constexpr bool MakeFilterName(const CHAR16 *Word, CHAR8 *Name) {
  Name[0] = '-';
  UINTN i = 0;
  for (; Word[i] != 0; ++i) {
    if (i + 2 >= FILTER_NAME_CHARS || Word[i] > 0x7F) return false;
    Name[i + 1] = static_cast<CHAR8>(FoldAsciiCase(Word[i]));
  }
  Name[i + 1] = 0;
  return true;
}

// Every word of every option with a filter bit, group by group and bit by
// bit, the words of one option in their record's order ("-h" before "-?").
static constexpr OptionFilterRows BuildOptionFilterTable() {
  OptionFilterRows Table = {};
  Table.NamesFit = true;
  for (UINT8 Group = 0; Group < 16; ++Group) {
    for (UINT8 Bit = 0; Bit < 8; ++Bit) {
      for (const OptionRecord &Record : kOptionRecords) {
        if (!(Record.Filter == OptionPlace{Group, Bit})) continue;
        for (const CHAR16 *Word : Record.Words) {
          if (Word == NULL) continue;
          if (Table.Count == OPTION_FILTER_ROWS) {
            ++Table.Count;
            return Table;
          }
          OptionFilterRow &Row = Table.Row[Table.Count++];
          Row.Group = Group;
          Row.Bit = Bit;
          Table.NamesFit = Table.NamesFit && MakeFilterName(Word, Row.Name);
        }
      }
    }
  }
  return Table;
}

// Looked up in this order; the first row with the name decides.
static constexpr OptionFilterRows OptionFilterTable = BuildOptionFilterTable();
static_assert(OptionFilterTable.Count == OPTION_FILTER_ROWS && OptionFilterTable.NamesFit,
              "41 option filter rows, each name fits");

static constexpr UINT32 FILTER_TEXT_CHARS = 512;
static constexpr UINT32 FILTER_TOKEN_CHARS = 128;

// The token as the table names it: lower case, its first '/' made '-', cut
// after its first ':'. A token too long for the work buffer is cut too; no
// row is that long, so it stays refused.
static VOID NormalizeFilterToken(const CHAR8 *Token, UINT32 Length, CHAR8 *Out) {
  if (Length > FILTER_TOKEN_CHARS - 1) Length = FILTER_TOKEN_CHARS - 1;
  BOOLEAN SlashDone = FALSE;
  UINT32 i = 0;
  for (; i < Length; ++i) {
    CHAR8 C = FoldAsciiCase(Token[i]);
    if (C == '/' && !SlashDone) {
      C = '-';
      SlashDone = TRUE;
    }
    Out[i] = C;
    if (C == ':') {
      ++i;
      break;
    }
  }
  Out[i] = 0;
}

static BOOLEAN IsOptionAllowed(const CommandFilterTable &Filter, const CHAR8 *Name) {
  for (const OptionFilterRow &Row : OptionFilterTable.Row)
    if (AsciiStrCmp(Row.Name, Name) == 0) return IsFilterBitAllowed(Filter, Row.Group, Row.Bit);
  return FALSE;
}

BOOLEAN CheckArgumentWithCommandFilter(const CHAR16 *CommandText) {
  TraceEnter("CheckArgumentWithCommandFilter");
  CommandFilterTable Filter = {};
  if (!IsCommandFilterPresent() || !GetCommandFilterTable(&Filter)) {
    LogMessage(LogLevelDetail, u" Platform not support command filter feature\r\n");
    TraceExit("CheckArgumentWithCommandFilter");
    return TRUE;
  }
  LogMessage(LogLevelDetail, u" Argument filter enabled.\r\n");
  LogMessage(LogLevelDetail, u"===== Filter Table =====\r\n");
  DumpHexData(Filter.Mask, Filter.GroupCount < sizeof(Filter.Mask) ? Filter.GroupCount : sizeof(Filter.Mask));

  // A refused token is shown as typed, so passwords are masked before the
  // text is split.
  CHAR16 Masked[FILTER_TEXT_CHARS] = {};
  if (CommandText != NULL) StrnCpyS(Masked, FILTER_TEXT_CHARS, CommandText, FILTER_TEXT_CHARS - 1);
  MaskPasswordValues(Masked);
  CHAR8 Text[FILTER_TEXT_CHARS] = {};
  AsciiSPrint(Text, sizeof(Text), "%s", Masked);

  UINT32 Position = 0;
  while (Text[Position] != 0) {
    if (Text[Position] == ' ') {
      ++Position;
      continue;
    }
    UINT32 Start = Position;
    while (Text[Position] != 0 && Text[Position] != ' ') ++Position;
    CHAR8 Name[FILTER_TOKEN_CHARS];
    NormalizeFilterToken(Text + Start, Position - Start, Name);
    if (IsOptionAllowed(Filter, Name)) continue;
    if (Text[Position] != 0) Text[Position] = 0;
    ShowUtilityBanner(0);
    PrintScreenMessage(u"Error command: %a (Not supports on current platform)\r\n\r\n", Text + Start);
    TraceExit("CheckArgumentWithCommandFilter", u"Command not support");
    return FALSE;
  }
  TraceExit("CheckArgumentWithCommandFilter");
  return TRUE;
}
