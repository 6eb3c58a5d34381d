// The capsule run's side: the settings and options a shell run left, taken
// once and deleted.
#include "control/command_line/override_command.h"
#include "control/config/override_variables.h"
#include "control/config/platform_ini.h"
#include "base/memory_helpers.h"
#include "base/log.h"

namespace {

// A stored text holds characters only: no NUL inside its size, no control
// character but tab, CR and LF. A variable of another kind (or one whose
// size counts bytes that are not its text) is not applied.
// Bytes from 80h up are characters too.
template <typename C>
BOOLEAN IsStoredText(const C *Text, UINT32 Count) {
  for (UINT32 i = 0; i < Count; ++i) {
    const C Char = Text[i];  // unsigned
    if (Char < 0x20 && Char != '\t' && Char != '\r' && Char != '\n') return FALSE;
  }
  return TRUE;
}

// A stored command is whole UTF-16 characters, its terminator last.
BOOLEAN IsStoredCommand(const CHAR16 *Text, UINT32 Size) {
  if (Size % sizeof(CHAR16) != 0) return FALSE;
  const UINT32 Count = Size / sizeof(CHAR16);
  return Text[Count - 1] == 0 && IsStoredText(Text, Count - 1);
}

// Refused: deleted, since no later capsule run could apply it either.
BOOLEAN RefuseStoredVariable(const CHAR8 *Function, const CHAR16 *Name, VOID **Buffer) {
  FreeMemory(Buffer);
  ClearOverrideVariable(Name);
  TraceExit(Function, u"Override variable is not text");
  return FALSE;
}

}  // namespace

BOOLEAN GetIniOverrideVariable() {
  TraceEnter("GetIniOverrideVariable");
  VOID *Buffer = NULL;
  UINT32 Size = 0;
  if (!GetOverrideVariable(kIniOverrideVariableName, &Buffer, &Size)) {
    TraceExit("GetIniOverrideVariable", u"Get override variable failed");
    return FALSE;
  }
  if (!IsStoredText(static_cast<const UINT8 *>(Buffer), Size))
    return RefuseStoredVariable("GetIniOverrideVariable", kIniOverrideVariableName, &Buffer);
  SetIniSourceFlag(INI_SOURCE_VARIABLE);
  LoadConfig(static_cast<CHAR8 *>(Buffer), &Size, 0, 0);
  FreeMemory(&Buffer);
  ClearOverrideVariable(kIniOverrideVariableName);
  TraceExit("GetIniOverrideVariable");
  return TRUE;
}

BOOLEAN GetCommandOverrideVariable() {
  TraceEnter("GetCommandOverrideVariable");
  VOID *Buffer = NULL;
  UINT32 Size = 0;
  if (!GetOverrideVariable(kCommandOverrideVariableName, &Buffer, &Size)) {
    TraceExit("GetCommandOverrideVariable", u"Get override variable failed");
    return FALSE;
  }
  if (!IsStoredCommand(static_cast<const CHAR16 *>(Buffer), Size))
    return RefuseStoredVariable("GetCommandOverrideVariable", kCommandOverrideVariableName, &Buffer);
  LoadOverrideCommand(static_cast<const CHAR16 *>(Buffer), Size);
  FreeMemory(&Buffer);
  LogMessage(LogLevelDetail, u" Reference command from Variable\r\n");
  ClearOverrideVariable(kCommandOverrideVariableName);
  TraceExit("GetCommandOverrideVariable");
  return TRUE;
}
