/*
 * Holds the argument count and list the front end hands over, and matches an option by its '-' or
 * '/' prefix. The list pointer is stored as given, so the front end must keep it alive.
 */
#include "control/files/command_line.h"

#include "base/string_helpers.h"

namespace {
UINT32 ArgumentCount = 0;
CHAR16 **ArgumentList = NULL;
}  // namespace

VOID EFIAPI SetCommandLineArgument(INT32 Count, CHAR16 **List) {
  // A negative count or a missing list counts as no arguments.
  ArgumentCount = (Count > 0 && List != NULL) ? static_cast<UINT32>(Count) : 0;
  // The list is stored even when the count is cleared, so GetArgumentList can be non-NULL while
  // GetArgumentCount is 0.
  ArgumentList = List;
}

UINT32 GetArgumentCount() { return ArgumentCount; }

CHAR16 **GetArgumentList() { return ArgumentList; }

BOOLEAN IsWholeOption(const CHAR16 *Argument, const CHAR16 *Word) {
  // A NULL argument or one without a '-' or '/' prefix is never an option; the comparison starts
  // after the prefix.
  if (Argument == NULL || (Argument[0] != u'-' && Argument[0] != u'/')) return FALSE;
  return CompareUnicodeStringN(2, Argument + 1, Word, -1);
}

VOID ResetCommandLineAtLoad() {
  ArgumentCount = 0;
  ArgumentList = NULL;
}
