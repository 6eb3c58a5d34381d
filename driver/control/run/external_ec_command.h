// "-extec:": the EC region of the shared flash updated from the named file.
#pragma once

#include "uefi/base.h"

BOOLEAN UpdateExternalEcInCommandLine();
