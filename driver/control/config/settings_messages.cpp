// Messages and parameters taken from the settings: the external-EC and
// hook-point failure texts, and the [ParamForBiosReference] words.
#include "control/config/settings_walker.h"
#include "control/config/ini_text_state.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "firmware/platform/bios_parameters.h"
#include "uefi/print.h"
#include "uefi/strings.h"

CHAR16 *GetExtEcUpdateErrorMessage(UINT32 Code) {
  CHAR8 Key[64];
  AsciiSPrint(Key, sizeof(Key), "ExtEcUpdateErrorMessage%X", Code);
  ZeroBuffer(IniValueBuffer, sizeof(IniValueBuffer));
  // The general text is worked on as a copy, so the setting stays as read.
  if (Code == 0 || !GetIniString("UI", Key, IniValueBuffer, sizeof(IniValueBuffer), 0))
    AsciiStrCpyS(IniValueBuffer, sizeof(IniValueBuffer), IniSettings.UI.ExtEcUpdateErrorMessage);
  return WidenMessageText(IniValueBuffer);
}

BOOLEAN GetHookPointErrorMessage(CHAR8 **Text, UINT32 N) {
  if (Text == nullptr) return FALSE;
  FreeMemory(Text);
  if (N > 0xFE) return FALSE;
  *Text = ParseIniStringValue(IniSettings.UI.HookPointErrorMessage[N]);
  return TRUE;
}

void PassParamForBiosReference() {
  for (UINT32 i = 0; i < INI_BIOS_PARAMETERS; ++i) {
    const CHAR8 *Param = IniSettings.ParamForBiosReference.Param[i];
    if (Param[0] != 0) AddBiosParameter(Param);
  }
}
