// The by-name table: the nine functions a front end calls in a flash run.
#include "control/files/command_line.h"
#include "base/console.h"
#include "control/files/current_directory.h"
#include "control/run/capsule_flash.h"
#include "control/run/run_setup.h"
#include "control/files/shell_execute.h"
#include "control/run/shell_flash.h"
#include "control/files/volume.h"
#include "base/string_helpers.h"
#include "firmware/platform/hook_points.h"
#include "flash_engine_protocol.h"
#include "module_state.h"

namespace {

const FlashFunctionEntry FlashFunctionTable[] = {
    {u"SetCurrentDirectory", reinterpret_cast<VOID *>(&SetCurrentDirectory)},
    {u"SetCommandLineArgument", reinterpret_cast<VOID *>(&SetCommandLineArgument)},
    {u"SetImageHandle", reinterpret_cast<VOID *>(&SetImageHandle)},
    {u"SetShellExecuteCallback", reinterpret_cast<VOID *>(&SetShellExecuteCallback)},
    {u"EndProgram", reinterpret_cast<VOID *>(&EndProgram)},
    {u"ShellFlashMain", reinterpret_cast<VOID *>(&ShellFlashMain)},
    {u"UefrUzuviMain", reinterpret_cast<VOID *>(&UefrUzuviMain)},
    {u"GetUpdateType", reinterpret_cast<VOID *>(&GetUpdateType)},
    {u"IsPaused", reinterpret_cast<VOID *>(&IsPaused)},
    {u"", NULL},
};

// Same length and the same characters, A-Z taken as a-z on both sides. The
// requested name is read only up to its first difference from the row.
BOOLEAN NameMatches(const CHAR16 (&RowName)[64], const CHAR16 *Name) {
  for (UINTN i = 0; i < 64; ++i) {
    if (FoldAsciiCase(RowName[i]) != FoldAsciiCase(Name[i])) return FALSE;
    if (RowName[i] == 0) return TRUE;
  }
  return FALSE;
}

}  // namespace

FlashEngineProtocol gFlashEngine = {&GetFunctionByName};

VOID *EFIAPI GetFunctionByName(const CHAR16 *Name) {
  if (Name != NULL) {
    for (const FlashFunctionEntry *Row = FlashFunctionTable; Row->Function != NULL; ++Row)
      if (NameMatches(Row->Name, Name)) return Row->Function;
  }
  PrintScreenMessage(u" Engineering Warning:\r\n [%s] founction not found.\r\n", Name != NULL ? Name : u"");
  PauseWithHookPoint();
  return NULL;
}
