// The red AC warning banner that both flash runs show before they write.
#pragma once

#include "uefi/base.h"

// Key: the [MessageStringTable] key of the banner's text.
VOID ShowAcWarning(const CHAR8 *Key);
