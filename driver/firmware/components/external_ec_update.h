// The EC image written into the EC region of the shared flash: the file of
// "-extec:", or the EC slot of a capsule without BIOS.
#pragma once

#include "uefi/base.h"

BOOLEAN UpdateExternalEcInCommandLine();
// The image fits the EC region of the flash-descriptor map.
BOOLEAN IsEcAllowToUpdate(const UINT8 *Image, UINT32 Size);
// Writes the image over the EC region; with PauseOnFailure a failing write
// asks for a key before it returns.
BOOLEAN UpdateExternalEc(const UINT8 *Image, UINT32 Size, UINT8 PauseOnFailure);
