// Packages appended to the front-end application's file.
#pragma once

#include "uefi/base.h"

UINT8 IsPackage();
// The option filter of package mode (argument 0 is the front end itself).
BOOLEAN CheckWithPackageArgumentFilter(CHAR16 **Argv, UINT32 Argc);
// The package's default arguments and allowed options (ASCII); either out
// may be NULL.
VOID GetPackageArguments(CHAR8 **DefaultArguments, CHAR8 **AllowedOptions);
// The front-end application's file name; NULL while it is not known.
CHAR16 *GetApplicationName();
