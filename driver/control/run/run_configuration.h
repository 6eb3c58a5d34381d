// Where a run's platform.ini texts come from and in which order: the
// package's INI pack or "platform.ini" of the current directory, the
// [MULTI_FD] choice of the image file, the INI slot of a secure image, and
// in capsule mode the driver's own INI slot.
#pragma once

#include "uefi/base.h"

// Shell mode: loads the configuration in package or normal mode, then
// refuses the one conflicting pair of settings. FileName (IMAGE_FILE_NAME_CHARS
// characters) may be replaced by the [MULTI_FD] choice.
BOOLEAN FuncChk_configure(CHAR16 *FileName);
BOOLEAN LoadConfigInPackageMode();
BOOLEAN LoadConfigInNormalMode(CHAR16 *FileName);
// *Image is an AllocateZeroMemory block (or NULL with size 0) that the
// multi-SKU choice may replace; the caller frees what it holds afterwards.
BOOLEAN LoadConfigFromInputImage(UINT8 **Image, UINT32 *Size);
BOOLEAN LoadConfigFromSecureImage(const UINT8 *Image, UINT32 Size);
// Capsule mode: the driver's own INI slot.
BOOLEAN LoadConfigFromCapsule();
