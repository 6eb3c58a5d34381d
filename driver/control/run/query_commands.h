// The query commands of a shell run: each shows something and ends the run.
#pragma once

#include "uefi/base.h"

// Runs the first query command given, after the banner: TRUE when one ran,
// whatever it reported. FileName is the run's image file name.
BOOLEAN DoQueryCommand(CHAR16 *FileName);
