// Deleting the override variables through the firmware's variable functions.
#include "base/log.h"
#include "control/config/override_variables.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/platform/zenti_variables.h"

static constexpr EFI_GUID OverrideVariableGuid = {
    0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

BOOLEAN ClearOverrideVariable(const CHAR16 *Name) {
  TraceEnter("ClearOverrideVariable");
  if (Name == NULL) {
    TraceExit("ClearOverrideVariable", u"Input buffer is NULL");
    return FALSE;
  }
  UINT32 Size = 0;
  UINT8 Status = ZENTI_NO_ANSWER;
  // Only "not found" tells that it is gone: after any other failure of the
  // question it may still be there, so it is deleted all the same.
  if (!SMI_ReadVariableWithStatus(Name, &OverrideVariableGuid, NULL, &Size, &Status) &&
      Status == ZENTI_VARIABLE_NOT_FOUND) {
    TraceExit("ClearOverrideVariable", u"Variable not exist");
    return TRUE;
  }
  if (!SMI_WriteVariable(Name, &OverrideVariableGuid, NULL, 0)) {
    TraceExit("ClearOverrideVariable", u"Clear variable failed");
    return FALSE;
  }
  TraceExit("ClearOverrideVariable");
  return TRUE;
}

VOID ClearIniOverrideVariable() {
  TraceEnter("ClearIniOverrideVariable");
  ClearOverrideVariable(u"FlashINISettings");
  TraceExit("ClearIniOverrideVariable");
}

VOID ClearCommandOverrideVariable() {
  TraceEnter("ClearCommandOverrideVariable");
  ClearOverrideVariable(u"FlashCommand");
  TraceExit("ClearCommandOverrideVariable");
}
