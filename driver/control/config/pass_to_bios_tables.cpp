// The pass-to-firmware tables: section names, key names and values of the
// recorded settings, entry n of each belonging together.
#include "control/config/platform_ini.h"
#include "base/memory_helpers.h"
#include "uefi/strings.h"

namespace {

// One block, handed to the firmware whole: sections, keys, values.
CHAR8 PassToBiosTables[3][PASS_TO_BIOS_TABLE_SIZE];

constexpr const CHAR8 kTableEnd[] = "[55AA]";
constexpr UINT32 kTableEndLength = sizeof(kTableEnd) - 1;

UINT32 TableLength(UINT32 Table) {
  return (UINT32)AsciiStrnLenS(PassToBiosTables[Table], PASS_TO_BIOS_TABLE_SIZE);
}

// Appends '[' Text ']' (Length characters of Text) at the table's end.
void AppendEntry(UINT32 Table, const CHAR8 *Text, UINT32 Length) {
  CHAR8 *End = PassToBiosTables[Table] + TableLength(Table);
  End[0] = '[';
  CopyBuffer(End + 1, Text, Length);
  End[Length + 1] = ']';
}

// Room for an entry of Length characters plus brackets, the closing entry
// and the NUL.
bool Fits(UINT32 Table, UINT32 Length) {
  return (UINT64)TableLength(Table) + Length + 2 + kTableEndLength < PASS_TO_BIOS_TABLE_SIZE;
}

}  // namespace

void ClearIniRecordBuffers() { ZeroBuffer(PassToBiosTables, sizeof(PassToBiosTables)); }

void CloseIniRecordBuffers() {
  for (UINT32 Table = 0; Table < 3; ++Table) {
    if (TableLength(Table) + kTableEndLength < PASS_TO_BIOS_TABLE_SIZE)
      CopyBuffer(PassToBiosTables[Table] + TableLength(Table), kTableEnd, kTableEndLength);
  }
}

const CHAR8 *GetIniConfigForBios() { return &PassToBiosTables[0][0]; }

BOOLEAN AppendIniRecord(const CHAR8 *Section, UINT32 SectionLength, const CHAR8 *Key, UINT32 KeyLength,
                        const CHAR8 *Value) {
  if (Section == nullptr || Key == nullptr || Value == nullptr) return FALSE;
  const UINT32 ValueLength = (UINT32)AsciiStrnLenS(Value, PASS_TO_BIOS_TABLE_SIZE);
  // An entry goes in whole, in all three tables, or not at all, so that the
  // tables stay in step and each can still be closed.
  if (!Fits(0, SectionLength) || !Fits(1, KeyLength) || !Fits(2, ValueLength)) return FALSE;
  AppendEntry(0, Section, SectionLength);
  AppendEntry(1, Key, KeyLength);
  AppendEntry(2, Value, ValueLength);
  return TRUE;
}

VOID ResetPassToBiosTablesAtLoad() {
  ZeroVariable(PassToBiosTables);
}
