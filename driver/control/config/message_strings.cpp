// Message overrides from the [MessageStringTable] section.
#include "control/config/ini_text_state.h"
#include "control/config/platform_ini.h"
#include "base/console.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "uefi/strings.h"

// Each byte is zero-extended to one CHAR16, not decoded as UTF-8, and the zeroed allocation of
// Length + 1 characters supplies the terminator.
CHAR16 *WidenMessageText(CHAR8 *Text) {
  ReplaceAsciiSubString(&Text, "\\r", "\r");
  ReplaceAsciiSubString(&Text, "\\n", "\n");
  TrimAsciiChar(Text, '"');
  const UINT32 Length = (UINT32)AsciiStrnLenS(Text, INI_VALUE_BUFFER_SIZE);
  CHAR16 *Wide = (CHAR16 *)AllocateZeroMemory(2 * Length + 2);
  if (Wide == nullptr) return nullptr;
  for (UINT32 i = 0; i < Length; ++i) Wide[i] = (UINT8)Text[i];
  return Wide;
}

// Returns either Default itself or a new copy that the caller must free; PrintMessageString tells
// the two apart by comparing with Default.
const CHAR16 *GetMessageString(const CHAR8 *Key, const CHAR16 *Default) {
  if (!GetIniString("MessageStringTable", Key, IniValueBuffer, sizeof(IniValueBuffer), 0)) return Default;
  return WidenMessageText(IniValueBuffer);
}

VOID PrintMessageString(const CHAR8 *Key, const CHAR16 *Default) {
  const CHAR16 *Text = GetMessageString(Key, Default);
  // When widening ran out of memory, Text is null and the default is printed instead.
  PrintScreenMessage(u"%s", Text != NULL ? Text : Default);
  if (Text != NULL && Text != Default) {
    CHAR16 *Own = const_cast<CHAR16 *>(Text);
    FreeMemory(&Own);
  }
}
