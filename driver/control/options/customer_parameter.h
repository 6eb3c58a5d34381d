// "-OemCus CUSxxx": a customer word handed to the firmware.
#pragma once

#include "uefi/base.h"

// Pre-pass over the argument list: each "-OemCus" takes the next argument,
// which must begin with "CUS", and adds it to the firmware's parameter list.
BOOLEAN ProcessOemCusArgument();
