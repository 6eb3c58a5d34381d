// Options that work in normal flash only: the warning a secure update shows.
#pragma once

#include "uefi/base.h"

// FALSE (after the warning) when an option was given that does not work in
// secure flash; TRUE, printing nothing, when none was.
BOOLEAN CheckCommandLimitationForSecureFlash();
