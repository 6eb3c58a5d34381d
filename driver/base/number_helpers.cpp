/*
 * Parses decimal and hexadecimal digits from ASCII or UTF-16 text, with one template per task that
 * thin exported wrappers instantiate for CHAR8 and CHAR16. It also builds a GUID from its dashed
 * text form. The GUID parser splits a local copy with UnicodeStrTok and reads each field through
 * UnicodeHexToValue.
 */
#include "base/number_helpers.h"

#include "base/log.h"
#include "base/tokenizers.h"

namespace {

template <typename C>
UINT8 DecimalValue(C Char) {
  return (Char >= '0' && Char <= '9') ? static_cast<UINT8>(Char - '0') : 0;
}

template <typename C>
bool IsHexDigit(C Char) {
  return (Char >= '0' && Char <= '9') || (Char >= 'A' && Char <= 'F') || (Char >= 'a' && Char <= 'f');
}

template <typename C>
UINT8 HexValue(C Char) {
  if (Char >= '0' && Char <= '9') return static_cast<UINT8>(Char - '0');
  if (Char >= 'A' && Char <= 'F') return static_cast<UINT8>(Char - 'A' + 10);
  if (Char >= 'a' && Char <= 'f') return static_cast<UINT8>(Char - 'a' + 10);
  return 0;
}

template <typename C>
const C *SkipBlanks(const C *Text) {
  while (*Text == ' ' || *Text == '\t') ++Text;
  return Text;
}

template <typename C>
UINT32 DecimalToUint(const C *Text) {
  if (Text == nullptr) return 0;
  UINT32 Value = 0;
  // Multiplication wraps modulo 2^32, so "4294967296" gives 0; " 42x" gives 42, stopping at the x.
  for (Text = SkipBlanks(Text); *Text >= '0' && *Text <= '9'; ++Text) Value = Value * 10 + DecimalValue(*Text);
  return Value;
}

template <typename C>
BOOLEAN HexToUint32(const C *Text, UINT32 *Value) {
  if (Text == nullptr) return FALSE;
  Text = SkipBlanks(Text);
  if (Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) Text += 2;
  UINT32 Result = 0;
  for (; *Text != 0; ++Text) {
    if (!IsHexDigit(*Text)) return FALSE;
    // Each digit shifts in four bits, so beyond eight digits the high ones fall off: "123456789"
    // gives 23456789h.
    Result = (Result << 4) | HexValue(*Text);
  }
  // Written only once every character has passed, so a failed parse never leaves a partial value.
  if (Value != nullptr) *Value = Result;
  return TRUE;
}

}  // namespace

UINT8 AsciiDecimalCharToValue(CHAR8 C) { return DecimalValue(C); }
UINT8 UnicodeDecimalCharToValue(CHAR16 C) { return DecimalValue(C); }
UINT8 AsciiHexCharToValue(CHAR8 C) { return HexValue(C); }
UINT8 UnicodeHexCharToValue(CHAR16 C) { return HexValue(C); }
UINT32 AsciiDecimalToUint(const CHAR8 *Text) { return DecimalToUint(Text); }
UINT32 UnicodeDecimalToUint(const CHAR16 *Text) { return DecimalToUint(Text); }
BOOLEAN AsciiHexToUint32(const CHAR8 *Text, UINT32 *Value) { return HexToUint32(Text, Value); }
BOOLEAN UnicodeHexToUint32(const CHAR16 *Text, UINT32 *Value) { return HexToUint32(Text, Value); }

UINT32 AsciiHexToValue(const CHAR8 *Text) {
  UINT32 Value = 0;
  return AsciiHexToUint32(Text, &Value) ? Value : 0;
}

UINT32 UnicodeHexToValue(const CHAR16 *Text) {
  UINT32 Value = 0;
  return UnicodeHexToUint32(Text, &Value) ? Value : 0;
}

namespace {

// Data4 bytes from pairs of hex characters; false when the part is shorter.
bool ReadHexPairs(const CHAR16 *Part, UINT8 *Bytes, UINT32 Count) {
  // The length is checked first so the pairs below never read past a terminator; characters beyond
  // Count pairs are ignored.
  for (UINT32 i = 0; i < Count * 2; ++i)
    if (Part[i] == 0) return false;
  for (UINT32 i = 0; i < Count; ++i) {
    // Each pair becomes its own two-character string: "0a" gives 0Ah, and a pair holding a non-hex
    // character gives 0.
    CHAR16 Pair[3] = {Part[2 * i], Part[2 * i + 1], 0};
    Bytes[i] = static_cast<UINT8>(UnicodeHexToValue(Pair));
  }
  return true;
}

}  // namespace

BOOLEAN ConvertGuidStringToStructure(const CHAR16 *Text, EFI_GUID *Guid) {
  static const CHAR8 Name[] = "ConvertGuidStringToStructure";
  TraceEnter(Name);
  if (Text == nullptr || Guid == nullptr) {
    TraceExit(Name, u"Input buffer is NULL");
    return FALSE;
  }
  // Split a bounded copy: the caller's text is left as it is.
  CHAR16 Work[64];
  UINT32 Count = 0;
  // At most 63 characters are copied and the copy is always terminated, so a 36-character GUID
  // fits.
  for (; Count < ARRAY_SIZE(Work) - 1 && Text[Count] != 0; ++Count) Work[Count] = Text[Count];
  Work[Count] = 0;

  EFI_GUID Result = {};
  // UnicodeStrTok keeps its place in a module global, so this call restarts, and so ends, any
  // split another caller had in progress with it.
  CHAR16 *Part = UnicodeStrTok(Work, u"-");
  if (Part == nullptr) {
    TraceExit(Name, u"GUID data 1 format incorrect");
    return FALSE;
  }
  // A part that is not hex gives 0 for its field instead of failing; only a missing part fails.
  // Data2 and Data3 keep the low 16 bits.
  Result.Data1 = UnicodeHexToValue(Part);
  if ((Part = UnicodeStrTok(nullptr, u"-")) == nullptr) {
    TraceExit(Name, u"GUID data 2 format incorrect");
    return FALSE;
  }
  Result.Data2 = static_cast<UINT16>(UnicodeHexToValue(Part));
  if ((Part = UnicodeStrTok(nullptr, u"-")) == nullptr) {
    TraceExit(Name, u"GUID data 3 format incorrect");
    return FALSE;
  }
  Result.Data3 = static_cast<UINT16>(UnicodeHexToValue(Part));
  Part = UnicodeStrTok(nullptr, u"-");
  // The fourth part fills Data4[0..1] and needs at least 4 characters; the fifth fills Data4[2..7]
  // and needs at least 12.
  bool Data4Read = Part != nullptr && ReadHexPairs(Part, &Result.Data4[0], 2);
  if (Data4Read) {
    Part = UnicodeStrTok(nullptr, u"-");
    Data4Read = Part != nullptr && ReadHexPairs(Part, &Result.Data4[2], 6);
  }
  // Every failure returns before *Guid is written, so the caller's GUID is left untouched.
  if (!Data4Read) {
    TraceExit(Name, u"GUID data 4 format incorrect");
    return FALSE;
  }
  *Guid = Result;
  TraceExit(Name);
  return TRUE;
}
