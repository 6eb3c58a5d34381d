#include "control/command_line/command_table.h"

#include "control/command_line/option_records.h"

namespace {

// The table's rows in a record of their own, so that a constexpr function
// can build them from the option records.
struct CommandTableRows {
  CommandEntry Row[COMMAND_TABLE_ROWS + 1];
};

// One row per option with a flag of its own, in the order of the ids.
constexpr CommandTableRows BuildCommandTable() {
  CommandTableRows Table = {};
  UINTN Count = 0;
  for (UINT32 Id = 0; Id < CMD_END; ++Id) {
    for (const OptionRecord &Record : kOptionRecords) {
      if (Record.Id != Id) continue;
      if (Count == COMMAND_TABLE_ROWS) return {};  // too many: the count check below fails
      Table.Row[Count++] = {Record.Id, 0, static_cast<UINT8>(Record.Secure == SecureFlash::Works ? 1 : 0),
                            Record.Name};
    }
  }
  Table.Row[Count] = {CMD_END, 0, 0, u""};
  return Table;
}

constexpr bool HasAllRows(const CommandTableRows &Table) {
  for (UINTN i = 0; i < COMMAND_TABLE_ROWS; ++i)
    if (Table.Row[i].Id == CMD_END || Table.Row[i].Name == NULL) return false;
  // Ids ascend: the table's order.
  for (UINTN i = 1; i < COMMAND_TABLE_ROWS; ++i)
    if (Table.Row[i - 1].Id >= Table.Row[i].Id) return false;
  return Table.Row[COMMAND_TABLE_ROWS].Id == CMD_END;
}
static_assert(HasAllRows(BuildCommandTable()), "one option record per CommandTable row, ids ascending");

constinit CommandTableRows Rows = BuildCommandTable();

}  // namespace

CommandEntry (&CommandTable)[COMMAND_TABLE_ROWS + 1] = Rows.Row;

static CommandEntry *FindCommandEntry(UINT8 Id) {
  for (CommandEntry *Entry = CommandTable; Entry->Id != CMD_END; ++Entry)
    if (Entry->Id == Id) return Entry;
  return NULL;
}

VOID SetCommandFlag(UINT8 Id, UINT8 Value) {
  CommandEntry *Entry = FindCommandEntry(Id);
  if (Entry != NULL) Entry->Given = Value;
}

UINT8 IsCommandFlagSet(UINT8 Id) {
  const CommandEntry *Entry = FindCommandEntry(Id);
  return Entry != NULL ? Entry->Given : 0;
}

VOID ResetCommandTableAtLoad() {
  Rows = BuildCommandTable();
}
