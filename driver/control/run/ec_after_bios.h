// The EC write that follows a BIOS update in a shell run.
#pragma once

#include "uefi/base.h"

// Writes the run's EC image when an option or the input capsule asks for
// it: the write's result, TRUE when nothing was to be written.
BOOLEAN UpdateEcAfterBios();
