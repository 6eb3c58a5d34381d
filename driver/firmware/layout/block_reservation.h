// Which blocks a BIOS write keeps: the private and protection regions of the
// ROM map in use, the force-flash options and settings that let the update
// write them, and the NV-storage and factory-copy rules of the whole ROM map.
#pragma once

#include "uefi/base.h"

// Raises the protect flags of the block table for the kept regions, on top of
// what the calling route set; only the NV-storage and factory-copy rules may
// clear flags, and in a region-only update only inside the selected regions.
VOID SetReservedBlock_13h();

// Sets the flags of the blocks of every whole-ROM-map region of one type to
// Value (1: blocks that overlap a region; 0: blocks that begin inside one and,
// in a region-only update, inside a selected region too).
VOID SetTypeReserve_1Eh(UINT8 Type, UINT8 Value);
