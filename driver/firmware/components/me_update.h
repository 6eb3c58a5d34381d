// ME updates: the native ME image of "-nativeme:" through the firmware
// (ZENTI 32h), and the OEM ME image of [UpdateOEMME] through Intel's tool.
#pragma once

#include "uefi/base.h"

// The file of "-nativeme:".
BOOLEAN UpdateNativeMeInCommandLine();
// TRUE, touching nothing, when [UpdateOEMME] MEFileName is empty.
BOOLEAN UpdateOemMe();
