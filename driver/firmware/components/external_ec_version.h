// The EC image of a file, and "-ecver:": the version the firmware reports
// (45h) for it.
#pragma once

#include "uefi/base.h"

// Reads the file; a driver file that carries an EC image slot with data
// gives that slot's image instead. The caller frees *Image.
BOOLEAN LoadEcBinary(const CHAR16 *FileName, UINT8 **Image, UINT32 *Size);
BOOLEAN QueryExternalEcVersion(const CHAR16 *FileName);
