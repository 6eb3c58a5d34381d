/*
 * Looks up a slot's id by its name in kSlots; an unknown name gives nothing.
 */
#include "image_slots/slot_table.h"

namespace image_slots {

std::optional<SlotId> slotByName(std::string_view name) {
  for (const SlotInfo& slot : kSlots) {
    if (slot.name == name) return slot.id;
  }
  return std::nullopt;
}

}  // namespace image_slots
