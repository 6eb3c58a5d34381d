// The region type of "-ft:", from the command line or the override command.
#pragma once

#include "uefi/base.h"

// Reads a hexadecimal region type. Refused (FALSE): an empty value, one that
// is not hexadecimal, one above FFh (it would name another type by its low
// byte), and FEh and FFh, which are no region types.
BOOLEAN ParseForceType(const CHAR16 *Value, UINT8 *Type);
