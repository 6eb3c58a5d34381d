// The shell run's test of the firmware's common-flash answer (44h): a
// refusal ends the run with the message platform.ini gives for its number.
#pragma once

#include "uefi/base.h"

// FALSE, after its message, when the kept answer refused the flash; TRUE
// without an answer.
BOOLEAN CheckCommonFlashPermit();
