// The "-nativeme:" route of the shell update body.
#pragma once

#include "uefi/base.h"

// The file of "-nativeme:" through the firmware's native ME update, with the
// GUID of "-oemid:" (all zero without it).
BOOLEAN UpdateNativeMeInCommandLine();
