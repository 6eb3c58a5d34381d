// Region movement: the current flash contents of the board's protection and
// private regions are carried into the new image's regions of the same type,
// in order, so that an update with a new layout keeps the data. The part of
// a new region beyond the board's size keeps the image's own bytes.
#pragma once

#include "uefi/base.h"

// Works on the UpdateBuffer, for the types the [Others] movement switches
// name (EnablePrivateRegionMovement: private regions, type FEh;
// EnableProtectionRegionMovement: every other type). FALSE, before any byte
// moves, when the image lists no region, lists one outside the ROM, or has
// less room for a type than the board holds.
BOOLEAN DoRegionMovement();
