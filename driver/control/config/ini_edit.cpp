// SetProfileString: sets one key of the installed platform.ini text, adding
// the section or the key when it is missing.
#include "control/config/ini_text_state.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "uefi/strings.h"

namespace {

constexpr const CHAR8 *kName = "SetProfileString";

// Builds a new text from pieces into a fresh block and installs it.
struct TextBuilder {
  CHAR8 *Block;
  UINT32 Length;
  void Add(const CHAR8 *Text, UINT32 Size) {
    CopyBuffer(Block + Length, Text, Size);
    Length += Size;
  }
  void Add(const CHAR8 *Text) { Add(Text, (UINT32)AsciiStrLen(Text)); }
};

CHAR8 *AllocateText(UINT64 Length) {
  if (Length + 1 > 0xFFFFFFFFull) return nullptr;
  return (CHAR8 *)AllocateZeroMemory((UINT32)(Length + 1));
}

BOOLEAN Install(TextBuilder &Builder, const CHAR16 *Reason) {
  if (!SetIniBuffer(Builder.Block, Builder.Length)) {
    TraceExit(kName, u"Set ini buffer failed");
    return FALSE;
  }
  TraceExit(kName, Reason);
  return TRUE;
}

}  // namespace

BOOLEAN SetProfileString(const CHAR8 *Section, const CHAR8 *Key, const CHAR8 *Value) {
  TraceEnter(kName);
  if (Section == nullptr || Key == nullptr || Value == nullptr) {
    TraceExit(kName, u"Input buffer is NULL");
    return FALSE;
  }
  const UINT32 SectionLength = (UINT32)AsciiStrLen(Section);
  const UINT32 KeyLength = (UINT32)AsciiStrLen(Key);
  const UINT32 ValueLength = (UINT32)AsciiStrLen(Value);
  CHAR8 KeyPattern[INI_KEY_PATTERN_MAX + 1];
  if (!FormIniPattern(KeyPattern, INI_KEY_PATTERN_MAX, 0, Key, '=')) {
    TraceExit(kName, u"Key name too long");
    return FALSE;
  }

  UINT32 Header = 0, BodyStart = 0, BodyEnd = 0, Match = 0;
  if (!FindIniSectionBody(Section, &Header, &BodyStart, &BodyEnd)) {
    // CR LF [section] CR LF key=value at the end.
    TextBuilder Builder = {AllocateText((UINT64)IniText.Length + SectionLength + KeyLength + ValueLength + 7), 0};
    if (Builder.Block == nullptr) {
      TraceExit(kName, u"Allocate memory failed");
      return FALSE;
    }
    Builder.Add(IniText.Text, IniText.Length);
    Builder.Add("\r\n[");
    Builder.Add(Section);
    Builder.Add("]\r\n");
    Builder.Add(Key);
    Builder.Add("=");
    Builder.Add(Value);
    return Install(Builder, u"Section not found");
  }

  // Looked for as 'key=' so that a longer key or a value holding the name
  // is not taken for it.
  if (!FindInIniText(KeyPattern, BodyStart, BodyEnd, &Match)) {
    // key=value on a line of its own right after the header.
    TextBuilder Builder = {AllocateText((UINT64)IniText.Length + KeyLength + ValueLength + 3), 0};
    if (Builder.Block == nullptr) {
      TraceExit(kName, u"Allocate memory failed");
      return FALSE;
    }
    Builder.Add(IniText.Text, BodyStart);
    Builder.Add("\r\n");
    Builder.Add(Key);
    Builder.Add("=");
    Builder.Add(Value);
    Builder.Add(IniText.Text + BodyStart, IniText.Length - BodyStart);
    return Install(Builder, u"Key not found");
  }

  // The old value runs from after the '=' to the line end.
  const UINT32 Start = Match + KeyLength + 1;
  UINT32 End = Start;
  while (End < IniText.Length && IniText.Text[End] != '\r' && IniText.Text[End] != '\n') ++End;
  const UINT32 OldLength = End - Start;

  if (ValueLength > OldLength) {
    TextBuilder Builder = {AllocateText((UINT64)IniText.Length + (ValueLength - OldLength)), 0};
    if (Builder.Block == nullptr) {
      TraceExit(kName, u"Allocate buffer failed");
      return FALSE;
    }
    Builder.Add(IniText.Text, Start);
    Builder.Add(Value, ValueLength);
    Builder.Add(IniText.Text + End, IniText.Length - End);
    return Install(Builder, nullptr);
  }

  // Same length or shorter: overwrite in both copies and close the gap.
  for (UINT32 i = 0; i < ValueLength; ++i) {
    IniText.Text[Start + i] = Value[i];
    if (IniText.Lower != nullptr) IniText.Lower[Start + i] = FoldAsciiCase(Value[i]);
  }
  const UINT32 Shift = OldLength - ValueLength;
  if (Shift != 0) {
    const UINT32 Rest = IniText.Length - End;
    CopyBuffer(IniText.Text + End - Shift, IniText.Text + End, Rest);
    ZeroBuffer(IniText.Text + IniText.Length - Shift, Shift);
    if (IniText.Lower != nullptr) {
      CopyBuffer(IniText.Lower + End - Shift, IniText.Lower + End, Rest);
      ZeroBuffer(IniText.Lower + IniText.Length - Shift, Shift);
    }
    IniText.Length -= Shift;
  }
  // The new value may add or drop a '[' or an '='.
  BuildIniTextIndex();
  TraceExit(kName);
  return TRUE;
}
