// Driver images for the loader: a small PE32+ file whose last section holds
// the slot area a test chose. The host build links the driver's code in, so
// only the headers and the slots of the image matter.
#pragma once

#include <cstdint>
#include <vector>

#include "image_slots/slot_area.h"

namespace trevok_test {

// All fifteen slots present and empty, as the build leaves the driver file.
std::vector<uint8_t> BuildDriverImage(const image_slots::SlotArea &slots = image_slots::SlotArea());

}  // namespace trevok_test
