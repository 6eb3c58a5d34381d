#include "firmware/components/ec_part_size.h"

#include "base/log.h"

// 21h is not sent yet: the EC part is not known, and no image is held back
// for its size.
BOOLEAN SMI_CheckEcPartSize(UINT32 EcSize) {
  TraceEnter("SMI_CheckEcPartSize");
  LogMessage(LogLevelDetail, u" EC image size (%dK) / EC part size (not asked)\r\n", EcSize / 1024);
  TraceExit("SMI_CheckEcPartSize", u"Not checked");
  return TRUE;
}
