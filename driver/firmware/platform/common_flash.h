// The common-flash permission (ZENTI 44h): the firmware decides whether the
// flash may go on and what happens after it.
#pragma once

#include "uefi/base.h"

// Sends 44h and keeps the answer; FALSE only when it could not be asked.
BOOLEAN FuncCommonFlash();
// FALSE, after its message, when the kept answer refused the flash.
BOOLEAN CheckCommonFlashPermit();
