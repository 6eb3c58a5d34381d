#include "control/config/override_variables.h"

#include "control/command_line/password_mask.h"
#include "base/memory_helpers.h"
#include "uefi/strings.h"

static CHAR16 *SavedCommandLine = NULL;
static UINT32 SavedCommandLineSize = 0;

VOID SaveCommandLine(const CHAR16 *Text) {
  if (Text == NULL) return;
  // A later run of the same load replaces the line of the earlier one; when
  // its copy cannot be made, no line is kept rather than a stale one.
  if (SavedCommandLine != NULL) FreeMemory((VOID **)&SavedCommandLine);
  SavedCommandLineSize = 0;
  UINT64 Size = (UINT64)StrLen(Text) * sizeof(CHAR16) + sizeof(CHAR16);
  if (Size > 0xFFFFFFFFull) return;
  SavedCommandLine = (CHAR16 *)AllocateZeroMemory((UINT32)Size);
  if (SavedCommandLine == NULL) return;
  CopyBuffer(SavedCommandLine, Text, (UINT32)Size);
  // The parser masks the passwords already; the copy that may be stored in
  // a variable is masked again whoever the caller is.
  MaskPasswordValues(SavedCommandLine);
  SavedCommandLineSize = (UINT32)Size;
}

const CHAR16 *GetSavedCommandLine(UINT32 *Size) {
  if (Size != NULL) *Size = SavedCommandLineSize;
  return SavedCommandLine;
}

VOID ResetOverrideVariablesAtLoad() {
  SavedCommandLine = NULL;
  SavedCommandLineSize = 0;
}
