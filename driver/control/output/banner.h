// The tool's banner: title and version, shown at the top of most screens.
#pragma once

#include "uefi/base.h"

// WithMinor 1: the version reads Version.Minor.
VOID ShowBannerWithVersion(UINT8 WithMinor, const CHAR16 *Version, const CHAR16 *Minor);
// The shell-mode banner (2.06, 2.06.00 with the minor part).
VOID ShowUtilityBanner(UINT8 WithMinor);
// The capsule-mode banner (2.00.10, 2.00.10.00 with the minor part).
VOID ShowCapsuleUtilityBanner(UINT8 WithMinor);
