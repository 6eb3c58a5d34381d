// The platform's command filter applied to options and to platform.ini
// settings.
#pragma once

#include "firmware/platform/platform_status.h"
#include "uefi/base.h"

// A (group, bit) pair is allowed when the group is below the filter's count
// and the bit is set in its mask byte.
BOOLEAN IsFilterBitAllowed(const CommandFilterTable &Filter, UINT8 Group, UINT8 Bit);

// Forces the settings of barred filter bits to their fixed values; TRUE.
BOOLEAN CheckIniWithCommandFilter();
// TRUE when every option of the joined command text is allowed by the
// platform's filter (or the platform has none); otherwise shows the first
// refused option after the banner.
BOOLEAN CheckArgumentWithCommandFilter(const CHAR16 *CommandText);
