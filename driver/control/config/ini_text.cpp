// The installed platform.ini text with its lower-case twin, and the note of
// where texts came from.
#include "control/config/ini_text_state.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"

IniTextState IniText = {};
CHAR8 IniValueBuffer[INI_VALUE_BUFFER_SIZE];

namespace {
// Bits set through SetIniSourceFlag accumulate by OR; only ResetIniTextAtLoad clears them.
UINT8 IniSource = 0;
}

void SetIniSourceFlag(UINT8 Bit) { IniSource |= Bit; }
UINT8 GetIniSource() { return IniSource; }

// Takes ownership of Text and first frees the previous text, its lower-case copy and its index, so
// no pointer into them may be kept. A null Text installs an empty text.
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
  // Its result is ignored: without a built index, FindInIniText falls back to a byte search of the
  // lower-case copy.
  BuildIniTextIndex();
  return TRUE;
}

void GetIniBuffer(CHAR8 **Text, UINT32 *Length) {
  if (Text != nullptr) *Text = IniText.Text;
  if (Length != nullptr) *Length = IniText.Length;
}

VOID ResetIniTextAtLoad() {
  ZeroVariable(IniText);
  ZeroVariable(IniValueBuffer);
  ZeroVariable(IniSource);
}
