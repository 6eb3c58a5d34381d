/*
 * Keeps the directory that "-extrFD" writes into, in one buffer at file scope.
 * ProcessExtrFdArgument scans the arguments and sets the command flag. It then either takes the
 * next argument as the directory and marks it consumed, or builds "<base name>_FD" from the
 * application name. SetExtractFdDirectory is the one place that writes the buffer.
 * GetExtractFdDirectory hands the buffer to the extraction command, and ResetFdExtractionAtLoad
 * zeroes it.
 */
#include "control/options/fd_extraction.h"

#include "control/files/command_line.h"
#include "control/command_line/consumed_arguments.h"
#include "control/command_line/command_table.h"
#include "control/files/current_directory.h"
#include "base/log.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "firmware/images/packages.h"
#include "uefi/memory.h"
#include "uefi/print.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

static CHAR16 ExtractFdDirectory[EXTRACT_FD_DIRECTORY_CHARS] = {};

BOOLEAN SetExtractFdDirectory(const CHAR16 *Path) {
  if (Path == NULL) return FALSE;
  // The bound is one past capacity so an overlong path counts as too long instead of being cut: a
  // 600-char path measures 513 and is refused.
  UINT64 Length = StrnLenS(Path, EXTRACT_FD_DIRECTORY_CHARS + 1);
  // Only one trailing backslash is dropped, and before the length check, so a 512-char path ending
  // in '\' still fits as 511.
  if (Length > 0 && Path[Length - 1] == u'\\') --Length;
  if (Length >= EXTRACT_FD_DIRECTORY_CHARS) return FALSE;
  // Zeroing first leaves a terminator after the Length chars copied.
  ZeroMem(ExtractFdDirectory, sizeof(ExtractFdDirectory));
  StrnCpyS(ExtractFdDirectory, EXTRACT_FD_DIRECTORY_CHARS, Path, Length);
  LogMessage(LogLevelDetail, u"-extrfd |Dir| %s\r\n", ExtractFdDirectory);
  return TRUE;
}

const CHAR16 *GetExtractFdDirectory() { return ExtractFdDirectory; }

// "<front end's base name>_FD", relative: the file helpers put the current
// directory in front of it once.
static BOOLEAN SetDefaultExtractFdDirectory() {
  CHAR16 *Application = GetApplicationName();
  CHAR16 BaseName[EXTRACT_FD_DIRECTORY_CHARS] = {};
  if (Application == NULL || StrnLenS(Application, EXTRACT_FD_DIRECTORY_CHARS) >= EXTRACT_FD_DIRECTORY_CHARS ||
      !GetFileBaseName(Application, BaseName, EXTRACT_FD_DIRECTORY_CHARS))
    return FALSE;
  // One char wider than the kept directory: a base name that makes the result 512 chars or more is
  // then refused by SetExtractFdDirectory.
  CHAR16 Path[EXTRACT_FD_DIRECTORY_CHARS + 1] = {};
  UnicodeSPrint(Path, sizeof(Path), u"%s_FD", BaseName);
  return SetExtractFdDirectory(Path);
}

BOOLEAN ProcessExtrFdArgument() {
  CHAR16 **List = GetArgumentList();
  UINT32 Count = GetArgumentCount();
  BOOLEAN Result = TRUE;
  // Index 0 is never checked as an option.
  for (UINT32 i = 1; i < Count; ++i) {
    if (!IsWholeOption(List[i], u"extrFD")) continue;
    SetCommandFlag(CMD_EXTRACT_FD, 1);
    LogMessage(LogLevelDetail, u"Command -extrfd\r\n");
    // The next argument counts as the directory only when it exists, is not empty and does not
    // start with '/' or '-'.
    const CHAR16 *Next = (i + 1 < Count) ? List[i + 1] : NULL;
    if (Next != NULL && Next[0] != 0 && Next[0] != u'/' && Next[0] != u'-') {
      // Taken as typed; the join passes over it. A directory too long to
      // keep stays in the list, where the option parser refuses it.
      if (SetExtractFdDirectory(Next) && MarkArgumentConsumed(i + 1))
        ++i;
      else
        Result = FALSE;
    } else if (!SetDefaultExtractFdDirectory()) {
      // The loop goes on after a failure, so each later "-extrFD" is still handled and the last
      // one that succeeds sets the directory.
      Result = FALSE;
    }
  }
  return Result;
}

VOID ResetFdExtractionAtLoad() {
  ZeroVariable(ExtractFdDirectory);
}
