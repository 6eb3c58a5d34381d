/*
 * Walks each ImageSlotId and writes its signature into that slot's record, skipping ids that have
 * no record.
 */
#include "firmware/images/image_slot_signatures.h"

#include "image_slots.h"

VOID SetImageSlotSignatures() {
  for (UINTN i = 0; i < kImageSlotCount; ++i) {
    const auto Id = static_cast<ImageSlotId>(i);
    ImageSlot *Slot = GetImageSlot(Id);
    if (Slot != NULL) GetImageSlotSignature(Id, Slot->Signature);
  }
}
