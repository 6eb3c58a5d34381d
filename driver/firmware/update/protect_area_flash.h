// Protect-area flash ("-pbi:"): writes one protection region of the flash.
#pragma once

#include "firmware/update/protect_area_option.h"
#include "uefi/base.h"

// Writes the file into the first protection region of that type, and
// nothing else of the flash.
BOOLEAN FlashProtectAreaOnly(const UINT8 *File, UINT32 Size);
// The checks of the file against the region (and, for a profile region, its
// firmware volume and the BIOS password) before anything is written.
BOOLEAN VerifyProfile(const UINT8 *File, UINT32 Size);
// Unprotects the blocks of the first protection region of that type.
VOID UnportectSpecifyProtectAreaType(UINT8 Type);
// The firmware-volume header checksum: the word that makes the 16-bit sum of
// the header's words 0 (the header's length at offset 48, checksum at 50).
UINT16 CalculateFvChecksum(const UINT8 *Header, UINT32 HeaderBytes);

