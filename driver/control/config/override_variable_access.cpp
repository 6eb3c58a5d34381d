// Reading, writing and deleting the override variables through the
// firmware's variable functions.
#include "control/config/override_variables.h"
#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/platform/zenti_variables.h"
#include "firmware/transport/zenti_status.h"

static constexpr EFI_GUID OverrideVariableGuid = {
    0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

// Zero bytes after the data: a NUL for either text width.
static constexpr UINT32 kOverrideTerminatorBytes = 16;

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

BOOLEAN GetOverrideVariable(const CHAR16 *Name, VOID **Data, UINT32 *Size) {
  TraceEnter("GetOverrideVariable");
  if (Name == NULL || Data == NULL || Size == NULL) {
    TraceExit("GetOverrideVariable", u"Input buffer is NULL");
    return FALSE;
  }
  UINT32 VariableSize = 0;
  if (!SMI_ReadVariable(Name, &OverrideVariableGuid, NULL, &VariableSize)) {
    TraceExit("GetOverrideVariable", u"Get variable size failed");
    return FALSE;
  }
  if (VariableSize <= 1) {
    TraceExit("GetOverrideVariable", u"No override variable");
    return FALSE;
  }
  LogMessage(LogLevelDetail, u" Override variable size 0x%X\r\n", VariableSize);
  // The read copies whatever size the firmware answers then, up to the
  // largest variable: the buffer has room for that, and an answer that
  // differs from the size asked first is not taken.
  UINT8 *Buffer = static_cast<UINT8 *>(AllocateZeroMemory(ZENTI_VARIABLE_DATA_MAX + kOverrideTerminatorBytes));
  if (Buffer == NULL) {
    TraceExit("GetOverrideVariable", u"Allocate memory failed");
    return FALSE;
  }
  UINT32 ReadSize = 0;
  if (!SMI_ReadVariable(Name, &OverrideVariableGuid, Buffer, &ReadSize) || ReadSize != VariableSize) {
    FreeMemory(&Buffer);
    TraceExit("GetOverrideVariable", u"Get variable failed");
    return FALSE;
  }
  *Data = Buffer;
  *Size = VariableSize;
  TraceExit("GetOverrideVariable");
  return TRUE;
}

BOOLEAN SetOverrideVariable(const CHAR16 *Name, const VOID *Data, UINT32 Size) {
  TraceEnter("SetOverrideVariable");
  if (Name == NULL || Data == NULL) {
    TraceExit("SetOverrideVariable", u"Input buffer is NULL");
    return FALSE;
  }
  if (!SMI_WriteVariable(Name, &OverrideVariableGuid, Data, Size)) {
    TraceExit("SetOverrideVariable", u"Set variable failed");
    return FALSE;
  }
  TraceExit("SetOverrideVariable");
  return TRUE;
}

VOID ClearIniOverrideVariable() {
  TraceEnter("ClearIniOverrideVariable");
  ClearOverrideVariable(kIniOverrideVariableName);
  TraceExit("ClearIniOverrideVariable");
}

VOID ClearCommandOverrideVariable() {
  TraceEnter("ClearCommandOverrideVariable");
  ClearOverrideVariable(kCommandOverrideVariableName);
  TraceExit("ClearCommandOverrideVariable");
}
