// Is the BIOS version check due, and the version check itself: the
// firmware's veto through ZENTI 45h first, then the driver's own comparison
// of the image's version with the board's.
#pragma once

#include "uefi/base.h"

// Sets whether the driver compares the versions itself and whether the
// firmware is asked first.
BOOLEAN IsNeedToCheckBiosVersion();
// [Bios_Version_Check] Flag 3 or more: the two flags of the last
// IsNeedToCheckBiosVersion decide who checks.
UINT8 CompareBiosVersionNew(const CHAR8 *BoardVersion, const CHAR8 *ImageVersion);
// Below 3: the firmware is asked when CheckByBios is set; the driver always
// compares.
UINT8 CompareBiosVersionOld(const CHAR8 *BoardVersion, const CHAR8 *ImageVersion);
// The firmware's verdict on a BIOS version (ZENTI 45h, type 4): FALSE when
// the call failed, else TRUE with *Pass non-zero when the version may go.
BOOLEAN AskFirmwareForVersion(const CHAR8 *ImageVersion, UINT8 *Pass);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetVersionCheckAtLoad();
