// BiosParameterList: the upper-case words handed to the firmware with
// ZENTI 19h, built during a run.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 BIOS_PARAMETER_LIST_SIZE = 100;

// Appends Word, upper-cased, and a '#'. A word that would leave no room to
// finish the list (every '#' a NUL, then FFh) is refused: FALSE.
BOOLEAN AddBiosParameter(const CHAR8 *Word);
// The list as it stands.
const UINT8 *GetBiosParameterList();

// The pass-to-firmware settings tables (ZENTI 1Dh); the run goes on whatever
// it answers.
BOOLEAN SMI_PassIniConfigToBios();
// The finished parameter list through ZENTI 19h and the firmware's answer.
BOOLEAN PassParameterStringToBios();
