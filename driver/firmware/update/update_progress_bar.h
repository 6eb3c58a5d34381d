// The console progress bar of a block-update pass: a bar of 75 columns (68
// with [UI] Elapse, which adds the seconds) with the percentage after it.
#pragma once

#include "uefi/base.h"

// Draws the percentage on the cursor's row; the bar itself only when its
// filled width changed since it was drawn last in this driver load.
VOID ShowUpdateProgressBar(UINT8 Percent);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetProgressBarAtLoad();
