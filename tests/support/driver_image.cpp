/*
 * Wraps the slot area's built bytes in a minimal PE image.
 */
#include "support/driver_image.h"

#include "image_slots/pe_image.h"

namespace trevok_test {

std::vector<uint8_t> BuildDriverImage(const image_slots::SlotArea &slots) {
  return image_slots::buildMinimalPe(slots.build());
}

}  // namespace trevok_test
