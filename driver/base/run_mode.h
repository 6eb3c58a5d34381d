// Whether the run is a shell-mode or a capsule-mode flash run.
#pragma once

#include "uefi/base.h"

enum FlashRunMode : UINT8 {
  FlashRunModeShell = 0,
  FlashRunModeCapsule = 1,
};
extern UINT8 CurrentFlashRunMode;  // shell at load

void SetUefiMode(UINT8 Mode);
UINT8 IsUefiMode();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRunModeAtLoad();
