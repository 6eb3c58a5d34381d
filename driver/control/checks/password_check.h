// The BIOS password the firmware judges before a flash.
#pragma once

#include "uefi/base.h"

// TRUE when the flash may go on.
BOOLEAN CheckPassword();
