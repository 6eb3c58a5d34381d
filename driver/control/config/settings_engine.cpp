// Runs a section description in one of the three handler modes.
#include "control/config/settings_engine.h"

#include "control/config/platform_ini.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

// Longest key name a pattern forms ("HookPointErrorMessageFE") with room.
constexpr UINT32 kKeyNameSize = 64;

// Entry Index of a list lies Size bytes after the one before it: for a 1-byte list at Offset 20,
// Index 0x10 is at byte 36.
UINT8 *EntryAt(VOID *Record, const IniKeyDesc &Key, UINT32 Index) {
  return (UINT8 *)Record + Key.Offset + (UINTN)Key.Size * Index;
}

bool IsText(const IniKeyDesc &Key) { return Key.Kind == IniKeyKind::String; }

// Keys with INI_KEY_KEEP_ON_DEFAULTS keep whatever they held. For texts, a per-entry table wins
// over the single default, and each entry is zeroed first, so a null default leaves it empty.
// Every entry of a number list gets the same Default.
void StoreDefaults(const IniKeyDesc &Key, VOID *Record) {
  if (Key.Flags & INI_KEY_KEEP_ON_DEFAULTS) return;
  for (UINT32 i = 0; i < Key.Count; ++i) {
    if (IsText(Key)) {
      CHAR8 *Text = (CHAR8 *)EntryAt(Record, Key, i);
      const CHAR8 *Default = Key.DefaultTexts != nullptr ? Key.DefaultTexts[i] : Key.DefaultText;
      ZeroBuffer(Text, INI_STRING_SIZE);
      if (Default != nullptr) AsciiStrCpyS(Text, INI_STRING_SIZE, Default);
    } else {
      StoreIniField(Record, Key.Offset + Key.Size * i, Key.Size, Key.Default);
    }
  }
}

// The field's current value is the fallback for a missing key unless INI_KEY_TABLE_DEFAULT asks
// for the table default instead. For example, a missing MaskByte key stores 0 whatever the entry
// held.
void ReadEntry(const IniSectionDesc &Section, const IniKeyDesc &Key, VOID *Record, UINT32 Index,
               const CHAR8 *Name) {
  const UINT8 Recorded = (Key.Flags & INI_KEY_RECORDED) ? 1 : 0;
  const UINT32 Offset = Key.Offset + Key.Size * Index;
  const UINT32 Current =
      (Key.Flags & INI_KEY_TABLE_DEFAULT) ? Key.Default : ReadIniField(Record, Offset, Key.Size);
  UINT32 Value = 0;
  switch (Key.Kind) {
    case IniKeyKind::Boolean:
      Value = GetIniBoolean(Section.Name, Name, (UINT8)Current, Recorded);
      break;
    case IniKeyKind::Decimal:
      Value = GetIniDecimal(Section.Name, Name, Current, Recorded);
      break;
    case IniKeyKind::Hex:
      Value = GetIniHex(Section.Name, Name, Current, Recorded);
      break;
    case IniKeyKind::SetOnlyBoolean:
      // A value that is not TRUE returns without storing, so the entry keeps what it held.
      if (!GetIniBoolean(Section.Name, Name, 0, Recorded)) return;
      Value = 1;
      break;
    case IniKeyKind::SectionPresent:
      // Only the section header is looked at; the key name is not used.
      Value = IsIniSectionPresent(Section.Name, nullptr, 0);
      break;
    // Texts are written directly into the record and return before the width cut and the Limit,
    // which apply to numbers only.
    case IniKeyKind::String: {
      CHAR8 *Text = (CHAR8 *)EntryAt(Record, Key, Index);
      GetIniString(Section.Name, Name, Text, INI_STRING_SIZE, Recorded);
      if (Key.Flags & INI_KEY_STRIP_QUOTES) TrimAsciiChar(Text, '"');
      return;
    }
    case IniKeyKind::Custom:
      return;
  }
  // Example for a 1-byte field with Limit 100: 300 is stored as 44 and stays, while 150 is stored
  // and then lowered to 100.
  StoreIniField(Record, Offset, Key.Size, Value);
  // The limit applies to what the field holds, after the width cut.
  if (Key.Limit != 0 && ReadIniField(Record, Offset, Key.Size) > Key.Limit)
    StoreIniField(Record, Offset, Key.Size, Key.Limit);
}

void ReadKey(const IniSectionDesc &Section, const IniKeyDesc &Key, VOID *Record) {
  CHAR8 Name[kKeyNameSize];
  for (UINT32 i = 0; i < Key.Count; ++i) {
    FormIniKeyName(Key, i, Name, sizeof(Name));
    ReadEntry(Section, Key, Record, i, Name);
  }
}

// A single key's line takes one argument, its value or text. A list line takes the formed key name
// and then the entry.
void DumpKey(const IniKeyDesc &Key, VOID *Record) {
  if (Key.Flags & INI_KEY_NOT_DUMPED) return;
  if (Key.Count == 1) {
    if (IsText(Key))
      LogMessage(LogLevelDetail, Key.Dump, (const CHAR8 *)EntryAt(Record, Key, 0));
    else
      LogMessage(LogLevelDetail, Key.Dump, ReadIniField(Record, Key.Offset, Key.Size));
    return;
  }
  // Lists show only their set entries: texts that are not empty, flags of 1.
  if (Key.DumpComment != nullptr) LogMessage(LogLevelDetail, u"%s", Key.DumpComment);
  CHAR8 Name[kKeyNameSize];
  for (UINT32 i = 0; i < Key.Count; ++i) {
    FormIniKeyName(Key, i, Name, sizeof(Name));
    if (IsText(Key)) {
      const CHAR8 *Text = (const CHAR8 *)EntryAt(Record, Key, i);
      if (Text[0] != 0) LogMessage(LogLevelDetail, Key.Dump, Name, Text);
    } else {
      const UINT32 Value = ReadIniField(Record, Key.Offset + Key.Size * i, Key.Size);
      if (Value == 1) LogMessage(LogLevelDetail, Key.Dump, Name, Value);
    }
  }
}

}  // namespace

// Any width other than 1 is read as 4 bytes, and the section check allows only 1 or 4 for numbers.
// The unaligned read places no alignment demand on the field.
UINT32 ReadIniField(const VOID *Record, UINT32 Offset, UINT32 Size) {
  const UINT8 *Field = (const UINT8 *)Record + Offset;
  if (Size == 1) return *Field;
  return ReadUnaligned32(Field);
}

void StoreIniField(VOID *Record, UINT32 Offset, UINT32 Size, UINT32 Value) {
  UINT8 *Field = (UINT8 *)Record + Offset;
  if (Size == 1) {
    *Field = (UINT8)Value;
    return;
  }
  CopyBuffer(Field, &Value, sizeof(Value));
}

// A single key uses its name as is. A list formats its pattern with Index + FirstIndex, so
// "Type#%02X" at 15 gives "Type#0F" and "Param%d" at 0 gives "Param1".
void FormIniKeyName(const IniKeyDesc &Key, UINT32 Index, CHAR8 *Name, UINT32 NameSize) {
  if (Key.Count == 1)
    AsciiStrCpyS(Name, NameSize, Key.Key);
  else
    AsciiSPrint(Name, NameSize, Key.Key, Index + Key.FirstIndex);
}

// Mode 0 may first zero the record when the section asks for it. Dump mode stops when there is no
// header or when DumpIf answers FALSE; otherwise the header is logged before the keys.
void RunIniSection(const IniSectionDesc &Section, UINT8 Mode, VOID *Record) {
  if (Record == nullptr || Mode > INI_MODE_DUMP) return;
  if (Mode == INI_MODE_DEFAULTS && (Section.Flags & INI_SECTION_CLEAR_ON_DEFAULTS))
    ZeroBuffer(Record, Section.RecordSize);
  if (Mode == INI_MODE_DUMP) {
    if (Section.DumpHeader == nullptr) return;
    if (Section.DumpIf != nullptr && !Section.DumpIf(Mode, Record)) return;
    LogMessage(LogLevelDetail, u"%s", Section.DumpHeader);
  }
  // In dump mode with a dump order, only the listed keys are visited, in that order. Other modes
  // always walk every key in table order.
  const UINT32 Steps = (Mode == INI_MODE_DUMP && Section.DumpOrder != nullptr) ? Section.DumpOrderCount
                                                                                : Section.KeyCount;
  for (UINT32 Step = 0; Step < Steps; ++Step) {
    const UINT32 Index = (Mode == INI_MODE_DUMP && Section.DumpOrder != nullptr) ? Section.DumpOrder[Step] : Step;
    const IniKeyDesc &Key = Section.Keys[Index];
    // Applies is tested before a Custom handler too, so either kind of key can be switched off per
    // mode.
    if (Key.Applies != nullptr && !Key.Applies(Mode, Record)) continue;
    if (Key.Kind == IniKeyKind::Custom) {
      Key.Custom(Mode, Record, Section, Key);
      continue;
    }
    switch (Mode) {
      case INI_MODE_DEFAULTS:
        StoreDefaults(Key, Record);
        break;
      case INI_MODE_READ:
        ReadKey(Section, Key, Record);
        break;
      default:
        DumpKey(Key, Record);
        break;
    }
  }
}
