// The table-driven engine behind the 27 section handlers: each section is a
// description of its keys (kind, field, width, default, key name or
// pattern, flags, dump line), run in one of the three handler modes.
#pragma once

#include <stddef.h>

#include "control/config/settings_walker.h"

enum class IniKeyKind : UINT8 {
  Boolean,         // GetIniBoolean with the field as default
  Decimal,         // GetIniDecimal with the field as default; low byte for u8
  Hex,             // GetIniHex with the field as default; low byte for u8
  String,          // GetIniString: always written, empty when missing
  SectionPresent,  // 1 when the section header stands in the text
  SetOnlyBoolean,  // a TRUE value sets the entry to 1, anything else leaves it
  Custom,          // IniKeyDesc::Custom does everything, in every mode
};

// Key flags.
inline constexpr UINT8 INI_KEY_RECORDED = 0x01;         // found keys go to the pass-to-firmware tables
inline constexpr UINT8 INI_KEY_NOT_DUMPED = 0x02;       // mode 2 skips it
inline constexpr UINT8 INI_KEY_KEEP_ON_DEFAULTS = 0x04;  // mode 0 leaves it
inline constexpr UINT8 INI_KEY_TABLE_DEFAULT = 0x08;    // mode 1 falls back on the table default, not the field
inline constexpr UINT8 INI_KEY_STRIP_QUOTES = 0x10;     // leading and trailing '"' removed after reading

struct IniSectionDesc;
struct IniKeyDesc;
using IniKeyCondition = BOOLEAN (*)(UINT8 Mode, const VOID *Record);
using IniKeyCustom = void (*)(UINT8 Mode, VOID *Record, const IniSectionDesc &Section, const IniKeyDesc &Key);

// One key, or a list of keys whose names are formed from a pattern with the
// entry index (Count > 1). Field offsets and sizes come from INI_FIELD and
// INI_LIST so that the width is the record's own.
struct IniKeyDesc {
  const CHAR8 *Key = nullptr;  // key name, or a pattern taking the index ("Type#%02X")
  UINT16 Offset = 0;           // of the field (entry 0) in the section's record
  UINT16 Size = 0;             // of one entry: 1 or 4 for numbers, INI_STRING_SIZE for texts
  UINT16 Count = 1;            // entries of a list
  UINT8 FirstIndex = 0;        // index of entry 0 in the key names (1 for "Param%d")
  IniKeyKind Kind = IniKeyKind::Boolean;
  UINT8 Flags = 0;
  UINT8 Limit = 0;                           // a stored number above it becomes it (0: none)
  UINT32 Default = 0;                        // numbers
  const CHAR8 *DefaultText = nullptr;        // a text, or NULL for empty
  const CHAR8 *const *DefaultTexts = nullptr;  // per entry of a list of texts
  const CHAR16 *Dump = nullptr;              // the line; lists: "%a=%a\r\n" or "%a=%d\r\n" (key name, entry)
  const CHAR16 *DumpComment = nullptr;       // lists: written before the entries
  IniKeyCondition Applies = nullptr;         // when given and FALSE, the mode's work is skipped
  IniKeyCustom Custom = nullptr;
};

#define INI_FIELD(Type, Member) .Offset = offsetof(Type, Member), .Size = sizeof(Type::Member)
#define INI_LIST(Type, Member)                                            \
  .Offset = offsetof(Type, Member), .Size = sizeof(Type::Member[0]), \
  .Count = sizeof(Type::Member) / sizeof(Type::Member[0])

// Section flags.
inline constexpr UINT8 INI_SECTION_CLEAR_ON_DEFAULTS = 0x01;  // mode 0 zeroes the record first

struct IniSectionDesc {
  const CHAR8 *Name;                  // as looked up ("Log_file")
  const CHAR16 *DumpHeader;           // NULL: the section is never dumped
  const IniKeyDesc *Keys;             // in reading order
  UINT16 KeyCount;
  const UINT8 *DumpOrder;             // key indices in dump order; NULL: reading order
  UINT8 DumpOrderCount;
  UINT32 RecordSize;
  UINT8 Flags;
  IniKeyCondition DumpIf;             // section dumped only when it answers TRUE
};

// Runs one section in Mode on Record; nothing for another mode or NULL.
void RunIniSection(const IniSectionDesc &Section, UINT8 Mode, VOID *Record);

// Forms the name of entry Index of Key into Name (NameSize bytes).
void FormIniKeyName(const IniKeyDesc &Key, UINT32 Index, CHAR8 *Name, UINT32 NameSize);

// Checked at compile time for every section: widths that match the kinds
// and fields that lie inside the record.
consteval bool IsValidIniSection(const IniKeyDesc *Keys, UINT16 KeyCount, UINT32 RecordSize) {
  for (UINT16 i = 0; i < KeyCount; ++i) {
    const IniKeyDesc &K = Keys[i];
    if (K.Kind == IniKeyKind::Custom) {
      if (K.Custom == nullptr) return false;
      continue;
    }
    if (K.Key == nullptr || K.Count == 0) return false;
    if (K.Kind == IniKeyKind::String) {
      if (K.Size != INI_STRING_SIZE) return false;
    } else if (K.Size != 1 && K.Size != 4) {
      return false;
    }
    if ((UINT32)K.Offset + (UINT32)K.Size * K.Count > RecordSize) return false;
  }
  return true;
}

template <size_t N>
consteval UINT16 IniKeyCountOf(const IniKeyDesc (&)[N]) {
  return (UINT16)N;
}

// Reading a number field of any width, and storing into it (low bytes).
UINT32 ReadIniField(const VOID *Record, UINT32 Offset, UINT32 Size);
void StoreIniField(VOID *Record, UINT32 Offset, UINT32 Size, UINT32 Value);
