// Masking of typed passwords: the values of "-p=" and "-pwd:" never reach
// the console, the log or a stored command line in the clear.
#pragma once

#include "uefi/base.h"

// Replaces every character of the value of each "-p=" and "-pwd:" token
// (either prefix, any case) of a blank-separated text with '*', in place.
// Callers pass their own copy.
VOID MaskPasswordValues(CHAR16 *Text);
