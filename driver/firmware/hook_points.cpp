#include "firmware/hook_points.h"

#include "control/console.h"

// The firmware channel does not send hook points yet: the pause is the key
// wait alone.
VOID PauseWithHookPoint() { WaitAnyKey(); }
