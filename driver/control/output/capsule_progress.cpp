#include "control/output/capsule_progress.h"

// The protocol is located by the capsule-mode run only; until that run
// exists it never is, and every report is skipped.
VOID UpdateCapsuleUpdatePercentage(UINT32 Phase, UINT32 Done) {
  (VOID)Phase;
  (VOID)Done;
}

VOID SetDeviceFirmwareSizeBase(UINT32 Bytes) { (VOID)Bytes; }
