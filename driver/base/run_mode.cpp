/*
 * Holds the run mode in one global that starts in shell mode and returns to it on reset;
 * IsUefiMode returns the stored value.
 */
#include "base/run_mode.h"

UINT8 CurrentFlashRunMode = FlashRunModeShell;

void SetUefiMode(UINT8 Mode) { CurrentFlashRunMode = Mode; }
UINT8 IsUefiMode() { return CurrentFlashRunMode; }

VOID ResetRunModeAtLoad() {
  CurrentFlashRunMode = FlashRunModeShell;
}
