// The firmware's own check of an image before a shell-mode update (ZENTI
// 4Dh): it asks for pieces of the image by flash address and gives a verdict.
#pragma once

#include "uefi/base.h"

// TRUE when the firmware allows the image; Mask selects the verdict bits
// that refuse it.
BOOLEAN SMI_SpecificCheckByBios(const UINT8 *Image, UINT32 Size, UINT32 Mask);
