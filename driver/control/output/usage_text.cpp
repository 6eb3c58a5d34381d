/*
 * Builds the usage table at compile time from the option records, grouped by section, and a
 * static_assert checks that it has exactly 48 rows. PrintUsageTable walks the rows up to the end
 * row whose Text is NULL. It skips rows that the command filter masks out, counts screen lines and
 * pauses before the screen would reach 24. ShowUtilityUsage fetches the platform's filter when one
 * is present.
 */
#include "control/output/usage_text.h"

#include "base/console.h"
#include "base/log.h"
#include "control/command_line/option_records.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/platform_status.h"

static constexpr UINT8 NO_BIT = OPTION_NO_BIT;

// The usage rows: the title, then each section's heading and the options
// whose records it explains, in the records' order.
struct UsageRows {
  UsageRecord Row[USAGE_ROWS + 1];
  UINTN Count;
};

struct UsageSection {
  OptionUsage Section;
  const CHAR16 *Heading;
};

static constexpr UsageSection UsageSections[] = {
    {OptionUsage::AnyFlash, u"\r\nFollowing commands are valid in normal flash and secure flash.\r\n"},
    {OptionUsage::NormalFlashOnly, u"\r\nFollowing commands are valid in normal flash only.\r\n"},
};

// The screen lines a text takes: one more than its line breaks.
static constexpr UINT32 TextLines(const CHAR16 *Text) {
  // Each "\r\n" pair adds a line: "a\r\nb" takes 2.
  UINT32 Lines = 1;
  for (UINTN i = 0; Text[i] != 0; ++i)
    if (Text[i] == u'\r' && Text[i + 1] == u'\n') ++Lines;
  return Lines;
}

static constexpr bool AddUsageRow(UsageRows &Table, OptionPlace Place, const CHAR16 *Text) {
  // A full table takes no more rows, and the false result is carried into Fits.
  if (Table.Count == USAGE_ROWS) return false;
  Table.Row[Table.Count++] = {Place.Group, Place.Bit, Text, TextLines(Text)};
  return true;
}

static constexpr UsageRows BuildUsageTable() {
  UsageRows Table = {};
  bool Fits = AddUsageRow(Table, OPTION_NO_PLACE, u"Usage: KESTRO-S.exe filename [Option]");
  for (const UsageSection &Section : UsageSections) {
    Fits = Fits && AddUsageRow(Table, OPTION_NO_PLACE, Section.Heading);
    for (const OptionRecord &Record : kOptionRecords)
      if (Record.Usage == Section.Section) Fits = Fits && AddUsageRow(Table, UsagePlace(Record), Record.UsageText);
  }
  // An empty table has Count 0, which fails the static_assert, so too many rows stops the build.
  if (!Fits) return {};  // too many: the count check below fails
  // The end row with NULL Text stops the print loop; Row has USAGE_ROWS+1 slots to hold it.
  Table.Row[Table.Count] = {0xFF, NO_BIT, NULL, 0};
  return Table;
}

static constexpr UsageRows UsageTable = BuildUsageTable();
static_assert(UsageTable.Count == USAGE_ROWS, "48 usage rows");

// The screen holds 23 lines of help before it pauses.
static constexpr UINT32 SCREEN_LINES = 24;
static constexpr UINT32 FIRST_LINE = 4;

static BOOLEAN IsRowShown(const UsageRecord &Row, UINT32 GroupCount, const UINT8 *Mask) {
  // With no filter every row is shown, the title and headings included.
  if (GroupCount == 0) return TRUE;
  // Under a filter, rows without a bit (the title and headings) are hidden, and a bit above 7
  // cannot address a byte.
  if (Row.FilterBit == NO_BIT || Row.FilterBit > 7) return FALSE;
  if (Row.FilterGroup >= GroupCount || Row.FilterGroup >= 16) return FALSE;
  // Group 2 bit 3 is shown when Mask[2] has 0x08 set.
  return (Mask[Row.FilterGroup] >> Row.FilterBit) & 1;
}

VOID PrintUsageTable(UINT32 GroupCount, const UINT8 *Mask) {
  if (Mask == NULL) GroupCount = 0;
  // Starts at 4 for the lines already on screen.
  UINT32 Counter = FIRST_LINE;
  for (const UsageRecord *Row = UsageTable.Row; Row->Text != NULL; ++Row) {
    if (!IsRowShown(*Row, GroupCount, Mask)) continue;
    // With Counter at 20, a 3-line row fits (23). A 4-line row would reach 24, so there is a pause
    // and Counter restarts at 4.
    if (Counter + Row->Lines < SCREEN_LINES) {
      Counter += Row->Lines;
    } else {
      PrintScreenMessage(u"\r\n Press a key to continue");
      PauseWithHookPoint();
      Counter = Row->Lines;
    }
    PrintScreenMessage(u"\r         %s\r\n", Row->Text);
  }
  PrintScreenMessage(u"\r\n");
}

VOID ShowUtilityUsage() {
  TraceEnter("ShowUtilityUsage");
  CommandFilterTable Filter = {};
  if (IsCommandFilterPresent() && GetCommandFilterTable(&Filter)) {
    LogMessage(LogLevelDetail, u" Command filter feature enable\r\n");
  } else {
    // A missing or unreadable filter leaves group count 0, which shows every row.
    Filter.GroupCount = 0;
  }
  PrintUsageTable(Filter.GroupCount, Filter.Mask);
  TraceExit("ShowUtilityUsage", NULL);
}
