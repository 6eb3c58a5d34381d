// Key lookups in the installed platform.ini text and the typed getters.
//
// A lookup finds the first '[section]' of the lower-case copy, then the first
// 'key=' between that header and the next '[', each through the text's index
// of '[' and '=' (ini_text_index.cpp): the first match of a substring search,
// without reading the whole text for every key.
#include "control/config/ini_text_state.h"
#include "base/memory_helpers.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "uefi/strings.h"

namespace {

CHAR8 SectionPattern[INI_SECTION_PATTERN_MAX + 1];
CHAR8 KeyPattern[INI_KEY_PATTERN_MAX + 1];
CHAR8 LineBuffer[INI_VALUE_BUFFER_SIZE];

UINT32 PatternLength(const CHAR8 *Pattern) { return (UINT32)AsciiStrLen(Pattern); }

}  // namespace

BOOLEAN FormIniPattern(CHAR8 *Pattern, UINT32 Max, CHAR8 Open, const CHAR8 *Name, CHAR8 Close) {
  if (Name == nullptr) return FALSE;
  UINT32 Length = 0;
  if (Open != 0) Pattern[Length++] = Open;
  for (; *Name != 0; ++Name) {
    if (Length >= Max) return FALSE;
    Pattern[Length++] = FoldAsciiCase(*Name);
  }
  if (Close != 0) {
    if (Length >= Max) return FALSE;
    Pattern[Length++] = Close;
  }
  Pattern[Length] = 0;
  return TRUE;
}

BOOLEAN FindInIniText(const CHAR8 *Pattern, UINT32 Start, UINT32 End, UINT32 *Offset) {
  if (IniText.Lower == nullptr || Start > End || End > IniText.Length) return FALSE;
  switch (FindInIniIndex(Pattern, PatternLength(Pattern), Start, End, Offset)) {
    case IniIndexResult::Found: return TRUE;
    case IniIndexResult::Missing: return FALSE;
    case IniIndexResult::Unanswered: break;
  }
  UINT32 Found = 0;
  if (!FindBytePattern(IniText.Lower + Start, End - Start, Pattern, PatternLength(Pattern), &Found)) return FALSE;
  *Offset = Start + Found;
  return TRUE;
}

BOOLEAN FindIniSectionBody(const CHAR8 *Section, UINT32 *Header, UINT32 *BodyStart, UINT32 *BodyEnd) {
  if (!FormIniPattern(SectionPattern, INI_SECTION_PATTERN_MAX, '[', Section, ']')) return FALSE;
  IniTextIndex &Index = IniText.Index;
  // The text has not changed since the index was built: the same header
  // has the same answer.
  if (Index.Built && AsciiStrCmp(Index.LastSection, SectionPattern) == 0) {
    if (!Index.LastFound) return FALSE;
    *Header = Index.LastHeader;
    *BodyStart = Index.LastBodyStart;
    *BodyEnd = Index.LastBodyEnd;
    return TRUE;
  }
  const BOOLEAN Found = FindInIniText(SectionPattern, 0, IniText.Length, Header);
  if (Found) {
    *BodyStart = *Header + PatternLength(SectionPattern);
    if (!FindInIniText("[", *BodyStart, IniText.Length, BodyEnd)) *BodyEnd = IniText.Length;
  }
  if (Index.Built) {
    CopyBuffer(Index.LastSection, SectionPattern, sizeof(SectionPattern));
    Index.LastFound = Found;
    Index.LastHeader = Found ? *Header : 0;
    Index.LastBodyStart = Found ? *BodyStart : 0;
    Index.LastBodyEnd = Found ? *BodyEnd : 0;
  }
  return Found;
}

BOOLEAN ReadIniKey(const CHAR8 *Section, const CHAR8 *Key, CHAR8 *Value, UINT32 ValueSize, UINT8 Record) {
  if (Value == nullptr || ValueSize == 0) return FALSE;
  UINT32 Header = 0, BodyStart = 0, BodyEnd = 0, Match = 0;
  if (!FormIniPattern(KeyPattern, INI_KEY_PATTERN_MAX, 0, Key, '=')) return FALSE;
  if (!FindIniSectionBody(Section, &Header, &BodyStart, &BodyEnd)) return FALSE;
  if (!FindInIniText(KeyPattern, BodyStart, BodyEnd, &Match)) return FALSE;

  // The line from the match to its LF (at most 1023 characters), cut at CR.
  UINT32 Length = 0;
  while (Match + Length < IniText.Length && Length < sizeof(LineBuffer) - 1) {
    const CHAR8 C = IniText.Text[Match + Length];
    if (C == '\n' || C == '\r') break;
    LineBuffer[Length++] = C;
  }
  LineBuffer[Length] = 0;

  // Split at '=' as a tokenizer does: runs of '=' separate, empty tokens
  // vanish; the second token is the value.
  CHAR8 *Saved = nullptr;
  if (AsciiStrTokR(LineBuffer, "=", &Saved) == nullptr) return FALSE;
  const CHAR8 *Found = AsciiStrTokR(nullptr, "=", &Saved);
  if (Found == nullptr) return FALSE;
  AsciiStrnCpyS(Value, ValueSize, Found, ValueSize - 1);

  if (Record) {
    // The names as the text writes them, over the length of the caller's names.
    AppendIniRecord(IniText.Text + Header + 1, PatternLength(SectionPattern) - 2, IniText.Text + Match,
                    PatternLength(KeyPattern) - 1, Found);
  }
  return TRUE;
}

BOOLEAN GetIniString(const CHAR8 *Section, const CHAR8 *Key, CHAR8 *Value, UINT32 ValueSize, UINT8 Record) {
  ZeroBuffer(IniValueBuffer, sizeof(IniValueBuffer));
  const BOOLEAN Found = ReadIniKey(Section, Key, IniValueBuffer, sizeof(IniValueBuffer), Record);
  if (Value != nullptr && Value != IniValueBuffer && ValueSize != 0) {
    ZeroBuffer(Value, ValueSize);
    AsciiStrnCpyS(Value, ValueSize, IniValueBuffer, ValueSize - 1);
  }
  return Found;
}

UINT32 GetIniDecimal(const CHAR8 *Section, const CHAR8 *Key, UINT32 Default, UINT8 Record) {
  ZeroBuffer(IniValueBuffer, sizeof(IniValueBuffer));
  if (!ReadIniKey(Section, Key, IniValueBuffer, sizeof(IniValueBuffer), Record)) return Default;
  return AsciiDecimalToUint(IniValueBuffer);
}

UINT32 GetIniHex(const CHAR8 *Section, const CHAR8 *Key, UINT32 Default, UINT8 Record) {
  ZeroBuffer(IniValueBuffer, sizeof(IniValueBuffer));
  if (!ReadIniKey(Section, Key, IniValueBuffer, sizeof(IniValueBuffer), Record)) return Default;
  return AsciiHexToValue(IniValueBuffer);
}

BOOLEAN GetIniBoolean(const CHAR8 *Section, const CHAR8 *Key, UINT8 Default, UINT8 Record) {
  return GetIniDecimal(Section, Key, Default, Record) == 1;
}

BOOLEAN IsIniSectionPresent(const CHAR8 *Name, const CHAR8 *Text, UINT32 Length) {
  CHAR8 Pattern[INI_SECTION_PATTERN_MAX + 1];
  if (!FormIniPattern(Pattern, INI_SECTION_PATTERN_MAX, '[', Name, ']')) return FALSE;
  UINT32 Offset = 0;
  if (Text == nullptr || Text == IniText.Text) return FindInIniText(Pattern, 0, IniText.Length, &Offset);
  // Another text has no lower-case twin: fold while comparing.
  const UINT32 Size = PatternLength(Pattern);
  for (UINT32 Start = 0; Size <= Length && Start <= Length - Size; ++Start) {
    UINT32 i = 0;
    while (i < Size && FoldAsciiCase(Text[Start + i]) == Pattern[i]) ++i;
    if (i == Size) return TRUE;
  }
  return FALSE;
}

void TrimBlanksAndQuotes(CHAR8 *Text) {
  if (Text == nullptr) return;
  UINT32 Length = (UINT32)AsciiStrLen(Text);
  UINT32 First = 0;
  while (First < Length && (Text[First] == ' ' || Text[First] == '\t')) ++First;
  while (Length > First && (Text[Length - 1] == ' ' || Text[Length - 1] == '\t')) --Length;
  if (Length - First >= 2 && Text[First] == '"' && Text[Length - 1] == '"') {
    ++First;
    --Length;
  }
  CopyBuffer(Text, Text + First, Length - First);
  Text[Length - First] = 0;
}

VOID ResetIniLookupAtLoad() {
  ZeroVariable(SectionPattern);
  ZeroVariable(KeyPattern);
  ZeroVariable(LineBuffer);
}
