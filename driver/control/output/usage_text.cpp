#include "control/output/usage_text.h"

#include "base/console.h"
#include "base/log.h"
#include "control/command_line/option_records.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/platform_status.h"

static constexpr UINT8 NO_BIT = OPTION_NO_BIT;

constexpr UsageRecord UsageTable[USAGE_ROWS + 1] = {
    {0, NO_BIT, u"Usage: KESTRO-S.exe filename [Option]", 1},
    {0, NO_BIT, u"\r\nFollowing commands are valid in normal flash and secure flash.\r\n", 3},
    {6, 0, u"-h                This flash utility help.", 1},
    {4, 0, u"-ab               Check battery life percentage.", 1},
    {4, 1, u"-ac               Do not check AC plug-in.", 1},
    {4, 2, u"-acb              Check AC plug-in & battery life percentage.", 1},
    {0, NO_BIT, u"-di               Disable ID display.", 1},
    {0, NO_BIT,
     u"-e:Offset(Hex),Size(Hex),Address(Hex)\r\n"
     u"                           Update fix size binary from file offset to physical\r\n"
     u"                           address.",
     3},
    {3, 4, u"-ecbp             Flash EC with BIOS with percentage.", 1},
    {3, 2, u"-ecp              Flash EC with percentage.", 1},
    {0, NO_BIT, u"-ecver:EC_FILE    Query external EC version in input EC binary file.", 1},
    {1, 4,
     u"-edt#@:\"VALUE\"    # : The type ID. Value 4 ~ C.\r\n"
     u"                          @ : The data format. Value F, S, W, DW.\r\n"
     u"                               F for file,\r\n"
     u"                               S for string (Unicode string),\r\n"
     u"                               W for word value,\r\n"
     u"                               DW for double word value.\r\n"
     u"                          Example:\r\n"
     u"                              Update type 4 data, the source is file.\r\n"
     u"                              And update type 5 data, the source is string.\r\n"
     u"                                  -edt4f:logo.jpg -edt5s:\"Input string.\"\r\n"
     u"                              Update a type 9 data, the source is WORD.\r\n"
     u"                                  -edt9w:\"0x1234\"\r\n"
     u"                              Update a type C data, the source is DWORD.\r\n"
     u"                                  -edtcdw:\"0x12345678\"",
     14},
    {3, 5, u"-eob              Update BIOS only in FD file with EC", 1},
    {0, NO_BIT, u"-extec:EC_FILE    Update Intel external EC.", 1},
    {0, NO_BIT, u"-extrfd OUT_PATH  Extract BIOS file from single package to OUT_PATH.", 1},
    {6, 2, u"-g                Save current ROM to file.", 1},
    {4, 3, u"-mc               Skip all platform model check.", 1},
    {7, 0, u"-n                Do not reboot after flash.", 1},
    {0, NO_BIT, u"-nativeme:ME_FILE Update Intel native ME.", 1},
    {0, NO_BIT,
     u"-oemid:GUID       GUID format: XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.\r\n"
     u"                           Ex: -oemid:12345678-1234-1234-1234-123456789ABC",
     2},
    {1, 2,
     u"-pbi:Type(Hex)    Flash BIOS protect region.\r\n"
     u"                           Type is the protected region type.",
     2},
    {6, 5, u"-pq               Query BIOS protection region MAP in current ROM.", 1},
    {6, 6, u"-pr               Query external region MAP in current ROM.", 1},
    {0, NO_BIT, u"-priv             Query BIOS private region MAP in current ROM.", 1},
    {0, NO_BIT,
     u"-pi               Query BVDT protection/private region MAP in input\r\n"
     u"                           BIOS file.",
     2},
    {0, NO_BIT, u"-pw               Query whole region MAP in current ROM.", 1},
    {7, 1, u"-r                Reboot after flash.", 1},
    {0, NO_BIT,
     u"-rt:TIMES,DELAY   When SMI error, retry how many times and\r\n"
     u"                           delay how many milliseconds between each retry.",
     2},
    {7, 2, u"-s                Shutdown after flash.", 1},
    {6, 3, u"-u                Show confirm message.", 1},
    {0, NO_BIT, u"-vrt:TIMES        When verify error, retry how many times.", 1},
    {0, NO_BIT, u"\r\nFollowing commands are valid in normal flash only.\r\n", 3},
    {0, 0, u"-all              Force flash all protected region.", 1},
    {0, 1, u"-b                Force flash PEI volume.", 1},
    {2, 0, u"-bios             Flash BIOS region.", 1},
    {6, 7, u"-dc               Disable comparsion in normal flash process.", 1},
    {2, 3, u"-desc             Flash Descriptor region.", 1},
    {0, 4, u"-fd               Force flash DXE region.", 1},
    {0, 5, u"-fe               Force flash EC region.", 1},
    {0, 6, u"-fl               Force flash Logo region.", 1},
    {0, 2, u"-fm               Force flash CPU Microcode region.", 1},
    {1, 0, u"-fn               Force flash OEM NVS region.", 1},
    {0, 7, u"-fp               Force flash password region.", 1},
    {1, 1, u"-ft:TYPE          Force flash OEM special type region.", 1},
    {0, 3, u"-fv               Force flash Variable region.", 1},
    {2, 1, u"-gbe              Flash GbE region.", 1},
    {2, 2, u"-me               Flash ME region.", 1},
    {2, 4, u"-pdr              Flash Platform Data region.", 1},
    {0xFF, NO_BIT, NULL, 0},
};

// The option a usage row explains: the record with the longest name that
// the row's text begins with; NULL for a heading.
static constexpr const OptionRecord *UsageRowOption(const CHAR16 *Text) {
  const OptionRecord *Found = NULL;
  for (const OptionRecord &Record : kOptionRecords)
    if (option_record_text::NamesOption(Text, Record.Name) &&
        (Found == NULL || option_record_text::Length(Record.Name) > option_record_text::Length(Found->Name)))
      Found = &Record;
  return Found;
}

// Every option row sits at its record's usage position, and every record
// with a usage row has exactly one.
static constexpr bool UsageRowsMatchRecords() {
  UINTN Rows[kOptionRecordCount] = {};
  for (const UsageRecord *Row = UsageTable; Row->Text != NULL; ++Row) {
    const OptionRecord *Record = Row->Text[0] == u'-' ? UsageRowOption(Row->Text) : NULL;
    const OptionPlace Place = {Row->FilterGroup, Row->FilterBit};
    if (Record == NULL) {
      if (Row->Text[0] == u'-' || !(Place == OPTION_NO_PLACE)) return false;
      continue;
    }
    if (!(Record->Usage == Place)) return false;
    ++Rows[Record - kOptionRecords];
  }
  for (UINTN i = 0; i < kOptionRecordCount; ++i)
    if (Rows[i] != (kOptionRecords[i].HasUsageRow ? 1u : 0u)) return false;
  return true;
}
static_assert(UsageRowsMatchRecords(), "usage rows and option records agree");

// The screen holds 23 lines of help before it pauses.
static constexpr UINT32 SCREEN_LINES = 24;
static constexpr UINT32 FIRST_LINE = 4;

static BOOLEAN IsRowShown(const UsageRecord &Row, UINT32 GroupCount, const UINT8 *Mask) {
  if (GroupCount == 0) return TRUE;
  if (Row.FilterBit == NO_BIT || Row.FilterBit > 7) return FALSE;
  if (Row.FilterGroup >= GroupCount || Row.FilterGroup >= 16) return FALSE;
  return (Mask[Row.FilterGroup] >> Row.FilterBit) & 1;
}

VOID PrintUsageTable(UINT32 GroupCount, const UINT8 *Mask) {
  if (Mask == NULL) GroupCount = 0;
  UINT32 Counter = FIRST_LINE;
  for (const UsageRecord *Row = UsageTable; Row->Text != NULL; ++Row) {
    if (!IsRowShown(*Row, GroupCount, Mask)) continue;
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
    LogMessage(4, u" Command filter feature enable\r\n");
  } else {
    Filter.GroupCount = 0;
  }
  PrintUsageTable(Filter.GroupCount, Filter.Mask);
  TraceExit("ShowUtilityUsage", NULL);
}
