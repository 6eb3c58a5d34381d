/*
 * Builds a secure capsule file from a list of slot specs. The file is a 32-byte header, with the
 * signature or all zeros, then an optional driver block, then each slot encoded in the order
 * added, and finally a cut taken off the end. build() and slotOffset() both run layout(), so the
 * reported offsets describe the same bytes that build() returns. The setters may be called in any
 * order before either of them.
 */
#include "image_builders/secure_capsule.h"

#include <stdexcept>

#include "image_slots/slot_area.h"

namespace image_builders {

namespace {
// The marker text is zero-padded to this many bytes ahead of the driver's bytes.
constexpr std::size_t kDriverMarkerRoom = 32;
}

SecureCapsuleBuilder &SecureCapsuleBuilder::withoutSignature() {
  signature_ = false;
  return *this;
}

SecureCapsuleBuilder &SecureCapsuleBuilder::withDriver(Bytes driverBytes) {
  driver_ = std::move(driverBytes);
  return *this;
}

SecureCapsuleBuilder &SecureCapsuleBuilder::slot(SlotId id, Bytes data) {
  slots_.push_back({id, std::move(data), {}});
  return *this;
}

SecureCapsuleBuilder &SecureCapsuleBuilder::pfat(Bytes header, Bytes certificate) {
  slot(SlotId::PfatHeader, std::move(header));
  return slot(SlotId::PfatCert, std::move(certificate));
}

SecureCapsuleBuilder &SecureCapsuleBuilder::dataSizeField(SlotId id, std::uint32_t value) {
  // The search runs from the newest slot, so the last slot of that kind is changed. It throws when
  // no slot of that id has been added yet, so this call must come after the slot call.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    if (it->id == id) {
      it->dataSizeField = value;
      return *this;
    }
  }
  throw std::invalid_argument("dataSizeField: no such slot in the capsule");
}

SecureCapsuleBuilder &SecureCapsuleBuilder::cutEnd(std::size_t bytes) {
  cut_ = bytes;
  return *this;
}

Bytes SecureCapsuleBuilder::layout(std::vector<std::size_t> *slotOffsets) const {
  Bytes out(kCapsuleHeaderSize, 0);
  if (signature_) putBytes(out, 0, kSecureCapsuleSignature);
  if (driver_) {
    Bytes marker(kDriverMarkerRoom, 0);
    putBytes(marker, 0, toBytes(kEfiDriverVersionMarker));
    out.insert(out.end(), marker.begin(), marker.end());
    out.insert(out.end(), driver_->begin(), driver_->end());
    // Header, marker and driver are padded to a 16-byte boundary so the first slot starts aligned,
    // e.g. 32 + 32 + 5 driver bytes = 69, which pads to 80.
    out.resize(alignUp(out.size(), 16), 0);
  }
  for (const SlotSpec &spec : slots_) {
    // The offset is taken before the slot is appended, so it is where the slot's header begins.
    if (slotOffsets != nullptr) slotOffsets->push_back(out.size());
    const Bytes slot = image_slots::encodeSlot(image_slots::kSlots[static_cast<std::size_t>(spec.id)].signature,
                                               spec.data, {}, spec.dataSizeField);
    out.insert(out.end(), slot.begin(), slot.end());
  }
  // Cutting exactly the whole size leaves an empty result. Cutting more throws, and this also
  // makes slotOffset throw.
  if (cut_ > out.size()) throw std::invalid_argument("cutEnd: more than the whole capsule");
  out.resize(out.size() - cut_);
  return out;
}

Bytes SecureCapsuleBuilder::build() const { return layout(nullptr); }

std::optional<std::size_t> SecureCapsuleBuilder::slotOffset(SlotId id) const {
  std::vector<std::size_t> offsets;
  layout(&offsets);
  // A full layout is run to get every offset and its bytes are thrown away. The first slot with a
  // matching id wins.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].id == id) return offsets[i];
  return std::nullopt;
}

}  // namespace image_builders
