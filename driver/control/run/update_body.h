// The update body of a shell run: the input image and its route.
#pragma once

#include "uefi/base.h"

// FileName: the run's image file name. FALSE when the update failed.
BOOLEAN FuncUpd_Legacy(CHAR16 *FileName);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetUpdateBodyAtLoad();
