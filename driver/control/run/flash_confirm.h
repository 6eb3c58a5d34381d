// The "-u" prompt before a BIOS update.
#pragma once

#include "uefi/base.h"

// TRUE for 'Y' or 'y'; any other key ends the update with "Exit by user.".
BOOLEAN ConfirmFlash();
