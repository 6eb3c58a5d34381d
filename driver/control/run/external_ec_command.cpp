/*
 * Handles the -extec: command: it loads the named file, checks the region map and the EC image,
 * then writes the image through the EC-region update. The result comes back as a single BOOLEAN.
 */
#include "control/run/external_ec_command.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/command_line/option_values.h"
#include "control/files/files.h"
#include "control/run/ec_region_update.h"
#include "firmware/components/external_ec_update.h"
#include "firmware/layout/descriptor_regions.h"

static BOOLEAN RefuseEcCommand(const CHAR16 *Reason) {
  TraceExit("UpdateExternalEcInCommandLine", Reason);
  return FALSE;
}

BOOLEAN UpdateExternalEcInCommandLine() {
  TraceEnter("UpdateExternalEcInCommandLine");
  const CHAR16 *Name = GetExternalEcFileName();
  if (Name == NULL || Name[0] == 0) {
    PrintScreenMessage(u"\r\nError: No filename input!\r\n");
    return RefuseEcCommand(u"Invalid filename");
  }
  UINT8 *File = NULL;
  UINT32 Size = 0;
  // ReadFileToBuffer allocates the buffer. After a successful read, every path below releases it
  // through FreeMemory.
  if (!ReadFileToBuffer(Name, reinterpret_cast<VOID **>(&File), &Size)) {
    PrintScreenMessage(u"\r\nError: Load file (%s) failed!\r\n", Name);
    return RefuseEcCommand(u"Load file failed");
  }
  const CHAR16 *Reason = NULL;
  // The checks run in order, and the first failure sets Reason. The region map is fetched before
  // the EC check and the write. Pause 0 means a failed write does not wait for a key in the shell
  // run.
  if (!SMI_GetExternalRegionMap(NULL, 0))
    Reason = u"Get Intel region map failed";
  else if (!IsEcAllowToUpdate(File, Size))
    Reason = u"EC not allow to update";
  else if (!UpdateExternalEc(File, Size, 0))
    Reason = u"Update external EC failed";
  FreeMemory(&File);
  TraceExit("UpdateExternalEcInCommandLine", Reason);
  return Reason == NULL;
}
