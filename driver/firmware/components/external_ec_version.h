// "-ecver:": the version the firmware reports for an EC image file.
#pragma once

#include "uefi/base.h"

BOOLEAN QueryExternalEcVersion(const CHAR16 *FileName);
