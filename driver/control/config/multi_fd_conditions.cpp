// The hardware conditions of [MULTI_FD] entries: an I/O port, a PCI
// configuration register, physical memory, the board's model name, or any
// of a list of PCI and I/O tests.
#include "control/config/multi_fd.h"
#include "control/config/multi_fd_fields.h"
#include "base/string_helpers.h"
#include "base/log.h"
#include "firmware/platform/platform_info.h"
#include "firmware/transport/io_port_read.h"
#include "firmware/transport/pci_config.h"

namespace {

// One field of a condition: MaxChars bounds how many characters it may be written with, MaxValue
// bounds its number, and kAny leaves the number unbounded.
struct ConditionField {
  const CHAR16 *Name;  // as the invalid-field message names it
  UINT8 MaxChars;
  UINT32 MaxValue;
};

// How one kind of condition reads its fields: in order, each checked for
// hexadecimal digits, length and range before anything is read.
struct ConditionKind {
  const CHAR8 *Function;
  const CHAR16 *FormatError;  // "%a": the entry
  const CHAR16 *FieldLog;     // "%a": each field as read; NULL: none
  const ConditionField *Fields;
  // Count must not exceed kMaxFields, the size of the field array in ReadConditionFields, nor the
  // size of the Values array its caller passes.
  UINT8 Count;
};

constexpr UINT32 kAny = 0xFFFFFFFFu;
constexpr UINT32 kMaxFields = 6;

constexpr ConditionField kIoFields[] = {{u"Offset", 4, 0xFFFF}, {u"mask", 15, kAny}, {u"value", 8, kAny}};
// Device and function beyond their PCI ranges name no register.
constexpr ConditionField kPciFields[] = {{u"Bus", 2, 0xFF},    {u"Device", 2, 0x1F}, {u"Function", 2, 0x07},
                                         {u"Offset", 2, 0xFF}, {u"mask", 8, kAny},   {u"value", 8, kAny}};
constexpr ConditionField kMemoryFields[] = {{u"Phy Addr", 8, kAny}, {u"mask", 15, kAny}, {u"value", 8, kAny}};

constexpr ConditionKind kIoCondition = {"IsMatch_IO", u"IsMatch_IO() configure format | error | %a\r\n",
                                        u" FD#XX=IO (%a)\r\n", kIoFields, 3};
constexpr ConditionKind kPciCondition = {"IsMatch_PCI", u"IsMatch_PCI() configure format | error | %a\r\n",
                                         u" FD#XX=PCI (%a)\r\n", kPciFields, 6};
constexpr ConditionKind kMemoryCondition = {"IsMatch_MEMORY", u"IsMatch_MEMORY() configure format | error\r\n",
                                            NULL, kMemoryFields, 3};

// Fixed starts of the fields: right after "IO,", "PCI,", "MEMORY,", "ID,"
// and "MPCIIO,".
constexpr UINT16 kIoStart = 3;
constexpr UINT16 kPciStart = 4;
constexpr UINT16 kMemoryStart = 7;
constexpr UINT16 kIdStart = 3;
constexpr UINT16 kMpciioStart = 7;

// Model names longer than kModelChars never match. The MPCIIO count takes at most kCountChars
// hexadecimal characters and kMaxSubConditions in value. Each sub-condition must fit a field
// whole: 79 characters plus the terminator of MULTI_FD_FIELD_CHARS.
constexpr UINT32 kModelChars = 63;
constexpr UINT32 kCountChars = 3;
constexpr UINT32 kMaxSubConditions = 0x0A;
constexpr UINT32 kSubConditionChars = 79;

// The fields of Kind into Values; *ValueChars: the length of the last one.
BOOLEAN ReadConditionFields(const ConditionKind &Kind, const CHAR8 *Entry, UINT16 Start, UINT16 *Position,
                            UINT32 *Values, UINT32 *ValueChars) {
  MultiFdField Fields[kMaxFields];
  UINT16 Cursor = Start;
  for (UINT8 i = 0; i < Kind.Count; ++i) {
    if (!ReadMultiFdField(Entry, &Cursor, &Fields[i])) {
      LogMessage(LogLevelKey, Kind.FormatError, Entry);
      return FALSE;
    }
    if (Kind.FieldLog != NULL) LogMessage(LogLevelKey, Kind.FieldLog, Fields[i].Text);
  }
  // *Position is set once every field is present, before any value is checked, so it also holds
  // when a value then proves invalid.
  if (Position != NULL) *Position = Cursor;
  for (UINT8 i = 0; i < Kind.Count; ++i) {
    const ConditionField &Field = Kind.Fields[i];
    // IsHexField checks the written Length, not the cut text, so a field longer than its limit is
    // refused rather than parsed in part.
    if (IsHexField(Fields[i], Field.MaxChars, &Values[i]) && Values[i] <= Field.MaxValue) continue;
    CHAR16 Text[MULTI_FD_FIELD_CHARS];
    WidenField(Fields[i], Text);
    LogMessage(LogLevelKey, u"%a() [%s] | invalid (%s)\r\n", Kind.Function, Field.Name, Text);
    return FALSE;
  }
  *ValueChars = Fields[Kind.Count - 1].Length;
  return TRUE;
}

// The read width of a value written with Chars characters.
UINT8 WidthOfValue(UINT32 Chars) { return Chars <= 2 ? 1 : Chars <= 4 ? 2 : 4; }

// One read of Width bytes at a physical address (identity-mapped).
UINT32 ReadPhysicalValue(UINT32 Address, UINT8 Width) {
  const UINTN At = Address;
  // An aligned address gets one access of the full width. Otherwise the bytes are read one at a
  // time and joined low byte first: Width 2 at 0x1001 takes 0x1001 as bits 0-7 and 0x1002 as bits
  // 8-15.
  if (At % Width == 0) {
    if (Width == 1) return *(const volatile UINT8 *)At;
    if (Width == 2) return *(const volatile UINT16 *)At;
    return *(const volatile UINT32 *)At;
  }
  UINT32 Value = 0;
  for (UINT8 i = 0; i < Width; ++i) Value |= (UINT32)(*(const volatile UINT8 *)(At + i)) << (8 * i);
  return Value;
}

// Case is folded per character, and the texts match only when both end at the same place, so "ab"
// and "ABC" differ.
BOOLEAN IsEqualIgnoringCase(const CHAR16 *A, const CHAR16 *B) {
  for (; *A != 0 && *B != 0; ++A, ++B)
    if (FoldAsciiCase(*A) != FoldAsciiCase(*B)) return FALSE;
  return *A == *B;
}

// Text must hold every character of Prefix; a shorter Text fails at its terminator, which differs
// from any Prefix character.
BOOLEAN StartsWith(const CHAR8 *Text, const CHAR8 *Prefix) {
  for (; *Prefix != 0; ++Text, ++Prefix)
    if (*Text != *Prefix) return FALSE;
  return TRUE;
}

}  // namespace

BOOLEAN IsMatch_IO(const CHAR8 *Entry, UINT16 *Position) {
  UINT32 Values[3];
  UINT32 ValueChars = 0;
  if (!ReadConditionFields(kIoCondition, Entry, kIoStart, Position, Values, &ValueChars)) return FALSE;
  const UINT32 Port = Values[0], Mask = Values[1], Value = Values[2];
  LogMessage(LogLevelKey, u" Offset(0x%X) Mask(0x%X) Value(0x%X)\r\n", Port, Mask, Value);
  UINT32 Data = 0;
  // Offset was limited to 0xFFFF, so the cast keeps the port. The value's length picks the width:
  // "FF" reads one byte, "FFFF" two, "FFFFFFFF" four. A failed read counts as no match.
  if (!ReadIoValue((UINT16)Port, WidthOfValue(ValueChars), &Data)) return FALSE;
  LogMessage(LogLevelKey, u"IO Data |0x%X\r\n", Data);
  // The condition holds when the masked data equals Value, so a Value bit outside Mask can never
  // be matched.
  return (Data & Mask) == Value;
}

BOOLEAN IsMatch_PCI(const CHAR8 *Entry, UINT16 *Position) {
  UINT32 Values[6];
  UINT32 ValueChars = 0;
  if (!ReadConditionFields(kPciCondition, Entry, kPciStart, Position, Values, &ValueChars)) return FALSE;
  const UINT32 Mask = Values[4], Value = Values[5];
  LogMessage(LogLevelKey, u" Bus(0x%02X) Device(0x%02X) Function(0x%02X)\r\n", Values[0], Values[1], Values[2]);
  LogMessage(LogLevelKey, u" Offset(0x%02X) Mask(0x%02X) Value(0x%02X)\r\n", Values[3], Mask, Value);
  UINT32 Data = 0;
  // Each narrowing cast keeps its value, since every field was checked against its PCI range
  // first; a failed read counts as no match.
  if (!ReadPciValue((UINT8)Values[0], (UINT8)Values[1], (UINT8)Values[2], (UINT8)Values[3], &Data)) return FALSE;
  LogMessage(LogLevelKey, u"PCI Data |0x%X\r\n", Data);
  return (Data & Mask) == Value;
}

BOOLEAN IsMatch_MEMORY(const CHAR8 *Entry, UINT16 *Position) {
  UINT32 Values[3];
  UINT32 ValueChars = 0;
  if (!ReadConditionFields(kMemoryCondition, Entry, kMemoryStart, Position, Values, &ValueChars)) return FALSE;
  const UINT32 Address = Values[0], Mask = Values[1], Value = Values[2];
  LogMessage(LogLevelKey,
             u" FD#XX=MEMORY\r\n-------+-----------------\r\nPhyAddr   %X\r\n   mask   %X\r\n  value   %X\r\n",
             Address, Mask, Value);
  // Address is read as an identity-mapped physical address, with the width taken from the value's
  // length as for IO.
  const UINT32 Data = ReadPhysicalValue(Address, WidthOfValue(ValueChars));
  LogMessage(LogLevelKey, u"MEMORY Data |0x%X\r\n", Data);
  return (Data & Mask) == Value;
}

BOOLEAN IsMatch_ID(const CHAR8 *Entry, UINT16 *Position) {
  UINT16 Cursor = kIdStart;
  MultiFdField Model;
  if (!ReadMultiFdField(Entry, &Cursor, &Model)) {
    LogMessage(LogLevelKey, u"IsMatch_ID() configure format | error\r\n");
    return FALSE;
  }
  // Position is set before the length check, so it lies past the model field even when the name is
  // too long.
  if (Position != NULL) *Position = Cursor;
  // A name that is too long fails before the platform is asked for its model name.
  if (Model.Length > kModelChars) return FALSE;
  PlatformInfo Info;
  if (!SMI_GetPlatformInfo(&Info)) return FALSE;
  CHAR16 IniModel[MULTI_FD_FIELD_CHARS];
  // Length is at most 63 here, so the widened text is the whole field.
  WidenField(Model, IniModel);
  LogMessage(LogLevelKey, u" Model Name (Ini)   [%s]\r\n Model Name (Board) [%s]\r\n", IniModel, Info.ModelName);
  return IsEqualIgnoringCase(IniModel, Info.ModelName);
}

BOOLEAN IsMatch_MPCIIO(const CHAR8 *Entry, UINT16 *Position) {
  TraceEnter("IsMatch_MPCIIO");
  UINT16 Cursor = kMpciioStart;
  MultiFdField Count;
  if (!ReadMultiFdField(Entry, &Cursor, &Count)) {
    LogMessage(LogLevelKey, u"IsMatch_MPCIIO() [Condition Number] | invalid (%a)\r\n", Entry);
    TraceExit("IsMatch_MPCIIO", u"No condition number");
    return FALSE;
  }
  UINT32 Conditions = 0;
  // The count may have up to three hexadecimal characters and a value of at most ten. Zero passes
  // here and then ends as no match.
  if (!IsHexField(Count, kCountChars, &Conditions) || Conditions > kMaxSubConditions) {
    TraceExit("IsMatch_MPCIIO", u"Invalid condition number");
    return FALSE;
  }
  LogMessage(LogLevelKey, u"[Condition Number] | %d\r\n", Conditions);
  MultiFdField Subs[kMaxSubConditions];
  for (UINT32 i = 0; i < Conditions; ++i) {
    // Every sub-condition is read and checked before any is tested, so a missing or overlong one
    // fails the entry without touching hardware.
    if (!ReadMultiFdField(Entry, &Cursor, &Subs[i])) {
      LogMessage(LogLevelKey, u"IsMatch_MPCIIO() configure format | error\r\n");
      TraceExit("IsMatch_MPCIIO", u"Condition missing");
      return FALSE;
    }
    if (Subs[i].Length > kSubConditionChars) {
      TraceExit("IsMatch_MPCIIO", u"Condition too long");
      return FALSE;
    }
  }
  if (Position != NULL) *Position = Cursor;
  for (UINT32 i = 0; i < Conditions; ++i) {
    // The sub-condition as an entry of its own: "PCI,bus,..." or "IO,port,...".
    CHAR8 *Sub = Subs[i].Text;
    // Only the local copy is changed. For example, "pci-0-1f-3-10-ffff-8086" becomes
    // "PCI,0,1F,3,10,FFFF,8086", which IsMatch_PCI reads from index 4 like a top-level entry.
    // Upper case is needed because StartsWith compares exactly. Inside the entry a ',' would end
    // the field, so '-' separates the parts.
    AsciiStrToUpper(Sub);
    for (CHAR8 *C = Sub; *C != 0; ++C)
      if (*C == '-') *C = ',';
    // A sub-condition of any other type stays FALSE and is passed over.
    BOOLEAN Holds = FALSE;
    if (StartsWith(Sub, "PCI,"))
      Holds = IsMatch_PCI(Sub, NULL);
    else if (StartsWith(Sub, "IO,"))
      Holds = IsMatch_IO(Sub, NULL);
    // The sub-conditions are alternatives tried in order, and the first one that holds ends the
    // walk.
    if (Holds) {
      TraceExit("IsMatch_MPCIIO");
      return TRUE;
    }
  }
  TraceExit("IsMatch_MPCIIO", u"No condition holds");
  return FALSE;
}
