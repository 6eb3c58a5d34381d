// The platform's command filter applied to options and to platform.ini
// settings.
#pragma once

#include "uefi/base.h"

// Forces the settings of barred filter bits to their fixed values; TRUE.
BOOLEAN CheckIniWithCommandFilter();
// TRUE when every option of the joined command text is allowed by the
// platform's filter (or the platform has none); otherwise shows the first
// refused option after the banner.
BOOLEAN CheckArgumentWithCommandFilter(const CHAR16 *CommandText);
