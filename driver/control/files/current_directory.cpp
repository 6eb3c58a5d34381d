#include "control/files/current_directory.h"

#include "base/log.h"
#include "base/memory_helpers.h"

namespace {

// "." + at most 254 characters after the colon + '\' + NUL.
constexpr UINTN kPathChars = 256;
constexpr UINTN kDirectoryChars = kPathChars + 2;

CHAR16 CurrentDirectory[kDirectoryChars] = {};
// As the front end gave it, volume name included (cut to the work buffer).
CHAR16 ShellCurrentDirectory[kPathChars] = {};

// Bounded copy of at most Max - 1 characters; always terminated.
VOID CopyBounded(CHAR16 *Destination, UINTN Max, const CHAR16 *Source) {
  UINTN i = 0;
  for (; i + 1 < Max && Source[i] != 0; ++i) Destination[i] = Source[i];
  Destination[i] = 0;
}

}  // namespace

VOID EFIAPI SetCurrentDirectory(const CHAR16 *Path) {
  if (Path == NULL) return;
  // A longer path is cut to the 255 characters the work buffer holds.
  CHAR16 Work[kPathChars];
  CopyBounded(Work, kPathChars, Path);
  CopyBounded(ShellCurrentDirectory, kPathChars, Work);

  UINTN Colon = 0;
  while (Work[Colon] != 0 && Work[Colon] != u':') ++Colon;
  if (Work[Colon] == 0) {
    CopyBounded(CurrentDirectory, kDirectoryChars, Work);
  } else {
    // The shell's volume name is dropped: paths are taken from the root of
    // the volume the driver opened.
    CurrentDirectory[0] = u'.';
    CopyBounded(CurrentDirectory + 1, kDirectoryChars - 1, Work + Colon + 1);
    UINTN Length = 1;
    while (CurrentDirectory[Length] != 0) ++Length;
    if (CurrentDirectory[Length - 1] != u'\\') {
      CurrentDirectory[Length] = u'\\';
      CurrentDirectory[Length + 1] = 0;
    }
  }
  LogMessage(LogLevelDetail, u"Current Dir: %s\r\n", CurrentDirectory);
}

const CHAR16 *GetCurrentDirectory() { return CurrentDirectory; }

const CHAR16 *GetShellCurrentDirectory() { return ShellCurrentDirectory; }

VOID ResetCurrentDirectoryAtLoad() {
  ZeroVariable(CurrentDirectory);
  ZeroVariable(ShellCurrentDirectory);
}
