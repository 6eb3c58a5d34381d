// Loading a platform.ini text: cleaned, installed as the run's text, then
// read into the settings. Above both the text and the walker.
#include "control/command_line/command_filter.h"
#include "control/config/platform_ini.h"
#include "control/config/settings_walker.h"
#include "base/log.h"
#include "base/memory_helpers.h"

void LoadConfig(CHAR8 *Text, UINT32 *Size, UINT8 ReadMultiFdSection, UINT8 FactoryOnly) {
  TraceEnter("LoadConfig");
  if (Text == nullptr || Size == nullptr) {
    TraceExit("LoadConfig", u"Input buffer is NULL");
    return;
  }
  RemoveCommentLines(Text, Size);
  // Normalising may end the last line with an LF: room for it and the NUL.
  const UINT64 CopySize = (UINT64)*Size + 2;
  CHAR8 *Copy = CopySize <= 0xFFFFFFFFull ? (CHAR8 *)AllocateZeroMemory((UINT32)CopySize) : nullptr;
  if (Copy == nullptr) {
    TraceExit("LoadConfig", u"Allocate memory failed");
    return;
  }
  CopyBuffer(Copy, Text, *Size);
  UINT32 Length = *Size;
  NormalizeIniLines(Copy, &Length, *Size + 1);
  ZeroBuffer(Copy + Length, (UINT32)(CopySize - Length));  // the NUL after the text
  if (!SetIniBuffer(Copy, Length)) {
    TraceExit("LoadConfig", u"Set ini buffer failed");
    return;
  }
  if (FactoryOnly) {
    LoadSecurityFactoryConfig();
  } else {
    LoadIniConfig(ReadMultiFdSection);
    CheckIniWithCommandFilter();
  }
  TraceExit("LoadConfig");
}
