// The power check before a flash: is the AC adapter connected, is a battery
// present and charged enough. Which tests are due comes from the options,
// the [AC_Adapter] settings and a common-flash answer (44h) in force; the
// verdict is judged on the firmware's power state (10h) and shown by the
// rule set of the platform's vendor.
#pragma once

#include "firmware/platform/platform_status.h"
#include "uefi/base.h"

// FALSE when power is insufficient (a box has been shown).
BOOLEAN CheckPowerStatus();

BOOLEAN IsAcCheckRequired();
BOOLEAN IsDcCheckRequired();
// [AC_Adapter] BatteryBound, or the firmware's bound when it is 255.
UINT8 GetEffectiveBatteryBound();

// The verdict on a power state: EFI_SUCCESS, EFI_LOAD_ERROR (AC due, none),
// EFI_INVALID_PARAMETER (battery due, none) or EFI_BAD_BUFFER_SIZE (battery
// due, below the bound; equal passes).
EFI_STATUS JudgePowerStatus(const PowerStatus &Power, BOOLEAN CheckAc, BOOLEAN CheckDc, UINT8 Bound);
// The verdict on the firmware's power state with the tests due now.
EFI_STATUS EvaluatePowerStatus();

BOOLEAN CheckPowerRulesOemQ();
BOOLEAN CheckPowerRulesKelmira();
BOOLEAN CheckPowerRulesDefault();
