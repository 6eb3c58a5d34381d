#include "firmware/images/packages.h"

// Package mode stays off until packages are read from the front-end file.
static UINT8 PackageMode = 0;

UINT8 IsPackage() { return PackageMode; }

BOOLEAN CheckWithPackageArgumentFilter(CHAR16 **Argv, UINT32 Argc) {
  (VOID)Argv;
  (VOID)Argc;
  return TRUE;
}

VOID GetPackageArguments(CHAR8 **DefaultArguments, CHAR8 **AllowedOptions) {
  if (DefaultArguments != NULL) *DefaultArguments = NULL;
  if (AllowedOptions != NULL) *AllowedOptions = NULL;
}
