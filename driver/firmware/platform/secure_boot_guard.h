// The NV-storage guard of secure-boot platforms: without the firmware's NV
// storage location in the whole ROM map, a flash would modify or clear the
// authenticated variables.
#pragma once

#include "uefi/base.h"

// TRUE when the whole ROM map holds a record or the check is switched off
// (-skipsbp, [EngineeringErrorDisable] SkipSecureBootProtectionCheck);
// otherwise the notice on the console and FALSE.
BOOLEAN CheckSecureBootNvStorage();
