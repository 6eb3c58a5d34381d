// Hook points: the firmware is told before and after the tool's dialogs.
#pragma once

#include "uefi/base.h"

// A "press any key" pause between the hook points "Before Dialog" and
// "After Dialog".
VOID PauseWithHookPoint();
