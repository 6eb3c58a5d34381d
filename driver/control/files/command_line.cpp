#include "control/files/command_line.h"

namespace {
UINT32 ArgumentCount = 0;
CHAR16 **ArgumentList = NULL;
}  // namespace

VOID EFIAPI SetCommandLineArgument(INT32 Count, CHAR16 **List) {
  // A negative count or a missing list counts as no arguments.
  ArgumentCount = (Count > 0 && List != NULL) ? static_cast<UINT32>(Count) : 0;
  ArgumentList = List;
}

UINT32 GetArgumentCount() { return ArgumentCount; }

CHAR16 **GetArgumentList() { return ArgumentList; }
