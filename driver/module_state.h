// The small module state a front end reads back after a run.
#pragma once

#include "uefi/base.h"

// The single component that the run's EC, ME or sub-region route dealt with.
enum UpdateTypeValue : UINT8 {
  UpdateTypeNone = 0,
  UpdateTypeIsh = 1,
  UpdateTypePdt = 2,
  UpdateTypeIom = 3,
  UpdateTypeMgPhy = 4,
  UpdateTypeTbt = 5,
  UpdateTypeNativeMe = 6,
  UpdateTypeEc = 7,
  UpdateTypeRetimer = 8,
};

VOID SetUpdateType(UINT8 Type);
// By-name exports.
UINT8 EFIAPI GetUpdateType();
// [FlashComplete] Pause of the run's settings, 0 or 1.
UINT8 EFIAPI IsPaused();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetUpdateTypeAtLoad();
