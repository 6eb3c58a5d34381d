// The platform's command filter applied to the options of a shell run.
#include "control/output/banner.h"
#include "control/command_line/command_filter.h"
#include "control/command_line/argument_parser.h"
#include "control/command_line/password_mask.h"
#include "base/console.h"
#include "base/log.h"
#include "base/string_helpers.h"
#include "firmware/platform/platform_status.h"
#include "uefi/print.h"
#include "uefi/strings.h"

struct OptionFilterRow {
  UINT8 Group;
  UINT8 Bit;
  const CHAR8 *Name;
};

// Looked up in this order; the first row with the name decides.
static constexpr OptionFilterRow OptionFilterTable[] = {
    {0, 0, "-all"},  {0, 1, "-b"},    {0, 2, "-fm"},   {0, 3, "-fv"},     {0, 4, "-fd"},      {0, 5, "-fe"},
    {0, 6, "-fl"},   {0, 7, "-fp"},   {1, 0, "-fn"},   {1, 1, "-ft:"},    {1, 2, "-pbi:"},    {1, 3, "-e:"},
    {1, 5, "-unvs"}, {1, 6, "-ufc"},  {1, 7, "-alp"},  {2, 0, "-bios"},   {2, 1, "-gbe"},     {2, 2, "-me"},
    {2, 3, "-desc"}, {2, 4, "-pdr"},  {3, 1, "-ec"},   {3, 2, "-ecp"},    {3, 3, "-ecb"},     {3, 4, "-ecbp"},
    {3, 5, "-eob"},  {4, 0, "-ab"},   {4, 1, "-ac"},   {4, 2, "-acb"},    {4, 3, "-mc"},      {4, 6, "-mfg"},
    {4, 7, "-skipsbp"}, {6, 0, "-h"}, {6, 0, "-?"},    {6, 2, "-g"},      {6, 3, "-u"},       {6, 5, "-pq"},
    {6, 6, "-pr"},   {6, 7, "-dc"},   {7, 0, "-n"},    {7, 1, "-r"},      {7, 2, "-s"},
};
static_assert(sizeof(OptionFilterTable) / sizeof(OptionFilterTable[0]) == 41);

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
  for (const OptionFilterRow &Row : OptionFilterTable)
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
