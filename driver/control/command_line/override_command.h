// The options a capsule-mode run takes from the stored override command.
#pragma once

#include "uefi/base.h"

// One token of the override command. Only -forceit, -forcetype, -nopause,
// -mc, -all, -ft: and, on OEMV platforms, -alp and -unvs are applied; the
// others are passed over. FALSE only for a NULL token.
BOOLEAN ProcessOverrideArgument(const CHAR16 *Token);
// Splits the override command (UTF-16, Length bytes) at blanks and applies
// each token.
BOOLEAN LoadOverrideCommand(const CHAR16 *Text, UINT32 Length);
