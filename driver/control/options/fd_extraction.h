// "-extrFD [OUT_PATH]": the directory into which the BIOS images packed in
// the front-end file are written.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 EXTRACT_FD_DIRECTORY_CHARS = 512;  // terminator included

// Pre-pass over the argument list: each "-extrFD" sets its flag and takes
// the next argument as its directory when that is no option.
BOOLEAN ProcessExtrFdArgument();
// Keeps the directory (one trailing '\' removed); FALSE when it does not fit.
BOOLEAN SetExtractFdDirectory(const CHAR16 *Path);
const CHAR16 *GetExtractFdDirectory();

// The "-extrfd" query command: writes the BIOS images of a package into the
// directory; reports on the console, no result.
VOID ExtractFdFromPackage();

// Back to the values the driver image holds at load (ResetLoadState), one
// per file of this module.
VOID ResetFdExtractionAtLoad();
VOID ResetFdExtractionCommandAtLoad();
