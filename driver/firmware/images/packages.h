// Packages appended to the front-end application's file: package mode, the
// ROM and INI packs, the option filter, the image to flash and resources.
#pragma once

#include "uefi/base.h"

UINT8 IsPackage();
// The option filter of package mode (argument 0 is the front end itself).
BOOLEAN CheckWithPackageArgumentFilter(CHAR16 **Argv, UINT32 Argc);
// The package's default arguments and allowed options (ASCII); either out
// may be NULL.
VOID GetPackageArguments(CHAR8 **DefaultArguments, CHAR8 **AllowedOptions);

inline constexpr UINT32 APPLICATION_FILE_NAME_CHARS = 512;  // terminator included

// Keeps the front end's file name from its argv[0] (path and volume dropped,
// ".efi" added when missing); nothing for a NULL or empty text.
VOID SetApplication(const CHAR16 *Argument0);
// The front-end application's file name; NULL while it is not known.
CHAR16 *GetApplicationName();
// Reads the front end's file for its packs; FALSE when it cannot be read.
BOOLEAN SetPackageStatus();
// Releases what SetPackageStatus kept; package mode is off afterwards.
VOID FreePackage();
// The package's INI text and its size (NULL and 0 without an INI pack);
// either out may be NULL.
VOID GetIniPack(CHAR8 **Text, UINT32 *Size);
// A new allocation holding the package's BIOS image to flash.
BOOLEAN GetInputImageFromPackage(UINT8 **Image, UINT32 *Size);
// Writes the named resource of the front-end file into a file of that name
// in the current directory; a file the user already has is left alone.
BOOLEAN GetResourceFile(const CHAR8 *Name);

// Back to the values the driver image holds at load (ResetLoadState), one
// per file of this module.
VOID ResetFrontEndFileAtLoad();
VOID ResetPackagesAtLoad();
