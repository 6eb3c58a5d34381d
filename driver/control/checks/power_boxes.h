// The boxes of the power check: the three error boxes of the Quor rules, the
// one of the Kelmira rules and the warning boxes of the default rules.
#pragma once

#include "uefi/base.h"

VOID ShowAcAdapterErrorBox();
VOID ShowBatteryMissingErrorBox();
VOID ShowBatteryLowErrorBox();
VOID ShowAcAndBatteryErrorBox(UINT8 Bound);
// WithBound 1: the box shows the bound.
VOID ShowPowerWarningBox(const CHAR16 *BoxText, UINT8 WithBound, UINT8 Bound = 0);

// The Quor box of a power verdict; TRUE (no box) for EFI_SUCCESS.
BOOLEAN ShowQuorPowerBox(EFI_STATUS Verdict);
// The default rules' box of a verdict, the long form when both tests were
// due; TRUE (no box) for EFI_SUCCESS.
BOOLEAN ShowDefaultPowerBox(EFI_STATUS Verdict, BOOLEAN Long, UINT8 Bound);
