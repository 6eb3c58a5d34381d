/*
 * Loads the -nativeme: file into memory, hands it with the -oemid: GUID to the firmware's native
 * ME update, and frees the buffer after the write.
 */
#include "control/run/native_me_command.h"

#include "control/command_line/option_values.h"
#include "control/files/files.h"
#include "base/memory_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/me_update.h"

BOOLEAN UpdateNativeMeInCommandLine() {
  static const CHAR8 Name[] = "UpdateNativeMeInCommandLine";
  TraceEnter(Name);
  const CHAR16 *FileName = GetNativeMeFileName();
  if (FileName == NULL || FileName[0] == 0) {
    PrintScreenMessage(u"\r\nError: No filename input!\r\n");
    TraceExit(Name, u"Invalid filename");
    return FALSE;
  }
  VOID *Data = NULL;
  UINT32 Size = 0;
  if (!ReadFileToBuffer(FileName, &Data, &Size)) {
    PrintScreenMessage(u"\r\nError: Load file (%s) failed!\r\n", FileName);
    TraceExit(Name, u"Load file failed");
    return FALSE;
  }
  // Pause FALSE means a failed update returns without a key wait, unlike the capsule route, which
  // pauses.
  const BOOLEAN Updated = UpdateNativeMe(static_cast<const UINT8 *>(Data), Size, GetOemIdGuid(), FALSE);
  // The buffer is freed before the trace exit, whatever the update result is.
  FreeMemory(&Data);
  TraceExit(Name, Updated ? NULL : u"Update Native ME failed");
  return Updated;
}
