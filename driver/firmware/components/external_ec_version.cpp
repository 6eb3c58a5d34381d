#include "firmware/components/external_ec_version.h"

#include "base/log.h"

// The conditional-data check (45h) is not sent yet: no version to show.
BOOLEAN QueryExternalEcVersion(const CHAR16 *FileName) {
  (VOID)FileName;
  TraceEnter("QueryExternalEcVersion");
  TraceExit("QueryExternalEcVersion", u"Not available");
  return FALSE;
}
