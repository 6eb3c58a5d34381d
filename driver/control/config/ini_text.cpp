// Installing a platform.ini text: cleaning, the lower-case twin, loading the
// settings from it, and the note of where texts came from.
#include "control/command_line/command_filter.h"
#include "control/config/ini_settings.h"
#include "control/config/ini_text_state.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"

IniTextState IniText = {};
CHAR8 IniValueBuffer[INI_VALUE_BUFFER_SIZE];

namespace {
UINT8 IniSource = 0;
}

void SetIniSourceFlag(UINT8 Bit) { IniSource |= Bit; }
UINT8 GetIniSource() { return IniSource; }

BOOLEAN SetIniBuffer(CHAR8 *Text, UINT32 Length) {
  FreeIniTextIndex();
  FreeMemory(&IniText.Text);
  FreeMemory(&IniText.Lower);
  IniText.Text = Text;
  IniText.Length = Length;
  if (Text == nullptr) {
    IniText.Length = 0;
    return TRUE;
  }
  if ((UINT64)Length + 1 > 0xFFFFFFFFull) return FALSE;
  IniText.Lower = (CHAR8 *)AllocateZeroMemory(Length + 1);
  if (IniText.Lower == nullptr) return FALSE;
  for (UINT32 i = 0; i < Length; ++i) IniText.Lower[i] = FoldAsciiCase(Text[i]);
  BuildIniTextIndex();
  return TRUE;
}

void GetIniBuffer(CHAR8 **Text, UINT32 *Length) {
  if (Text != nullptr) *Text = IniText.Text;
  if (Length != nullptr) *Length = IniText.Length;
}

void LoadConfig(CHAR8 *Text, UINT32 *Size, UINT8 ReadMultiFdSection, UINT8 FactoryOnly) {
  TraceEnter("LoadConfig");
  if (Text == nullptr || Size == nullptr) {
    TraceExit("LoadConfig", u"Input buffer is NULL");
    return;
  }
  RemoveCommentLines(Text, Size);
  // Normalising may end the last line with an LF: room for it and the NUL.
  const UINT64 CopySize = (UINT64)*Size + 2;
  CHAR8 *Copy = CopySize <= 0xFFFFFFFFull ? (CHAR8 *)AllocateZeroMemory((UINT32)CopySize) : nullptr;
  if (Copy == nullptr) {
    TraceExit("LoadConfig", u"Allocate memory failed");
    return;
  }
  CopyBuffer(Copy, Text, *Size);
  UINT32 Length = *Size;
  NormalizeIniLines(Copy, &Length, *Size + 1);
  ZeroBuffer(Copy + Length, (UINT32)(CopySize - Length));  // the NUL after the text
  if (!SetIniBuffer(Copy, Length)) {
    TraceExit("LoadConfig", u"Set ini buffer failed");
    return;
  }
  if (FactoryOnly) {
    LoadSecurityFactoryConfig();
  } else {
    LoadIniConfig(ReadMultiFdSection);
    CheckIniWithCommandFilter();
  }
  TraceExit("LoadConfig");
}

VOID ResetIniTextAtLoad() {
  ZeroVariable(IniText);
  ZeroVariable(IniValueBuffer);
  ZeroVariable(IniSource);
}
