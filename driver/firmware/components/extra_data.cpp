#include "firmware/components/extra_data.h"

#include "base/log.h"

namespace {
UINT8 PassProgressToBiosEnabled = 1;
}

// 41h is not sent yet: the first report fails as a failed call does.
BOOLEAN SMI_PassUpdateProgress(UINT32 Index, UINT32 Count) {
  (VOID)Index;
  (VOID)Count;
  TraceEnter("SMI_PassUpdateProgress");
  if (PassProgressToBiosEnabled == 0) {
    LogMessage(LogLevelDetail, u" Ignore SMI_PassUpdateProgress\r\n");
    TraceExit("SMI_PassUpdateProgress");
    return FALSE;
  }
  PassProgressToBiosEnabled = 0;
  TraceExit("SMI_PassUpdateProgress", u"ZENTI failed");
  return FALSE;
}

// The PFAT query is not sent yet: as after a firmware that does not know it.
UINT8 IsSupportPfat() {
  LogMessage(LogLevelKey, u" PFAT [NOT Support]\r\n");
  return 0;
}
