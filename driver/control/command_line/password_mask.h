// Masking of typed passwords: the values of "-p=" and "-pwd:" never reach
// the console, the log or a stored command line in the clear.
#pragma once

#include "uefi/base.h"

// Replaces every character of the value of each "-p=" and "-pwd:" token
// (either prefix, any case) of a blank-separated text with '*', in place.
// Callers pass their own copy.
VOID MaskPasswordValues(CHAR16 *Text);
// The same for one argument of the front end's list, where a quoted
// password may hold blanks: the value of its first password option runs to
// the end of the argument.
VOID MaskPasswordArgument(CHAR16 *Argument);
// TRUE when a password value of the argument is followed by a blank: the
// split of the command line at blanks would cut the password and take its
// rest for options.
BOOLEAN IsPasswordCutByBlank(const CHAR16 *Argument);
