// The platform's command filter applied to options and to platform.ini
// settings.
#pragma once

#include "uefi/base.h"

// Forces the settings of barred filter bits to their fixed values; TRUE.
BOOLEAN CheckIniWithCommandFilter();
