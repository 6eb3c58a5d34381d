/*
 * Stores the update type a run sets for front ends to read, and reports the pause setting.
 */
#include "module_state.h"

#include "control/config/ini_settings.h"

namespace {
UINT8 UpdateType = UpdateTypeNone;
}

VOID SetUpdateType(UINT8 Type) { UpdateType = Type; }

UINT8 EFIAPI GetUpdateType() { return UpdateType; }

UINT8 EFIAPI IsPaused() { return IniSettings.FlashComplete.Pause; }

VOID ResetUpdateTypeAtLoad() {
  UpdateType = UpdateTypeNone;
}
