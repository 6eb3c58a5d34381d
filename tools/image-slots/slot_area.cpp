/*
 * Encodes image slots and finds them again in raw bytes. encodeSlot lays out one slot as a header,
 * then room for its data, then a trailer, with every byte after the header zero except the data.
 * SlotArea collects settings for each slot through chained setters. build() writes the slots in
 * kSlots order, each after any raw bytes inserted before it, then the appended bytes. offsetOf
 * repeats build's size arithmetic without encoding, and scanSlotArea reports each known signature
 * in a buffer whose declared data fits.
 */
#include "image_slots/slot_area.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace image_slots {

Bytes encodeSlot(std::string_view signature, std::span<const std::uint8_t> data,
                 std::optional<std::uint32_t> room, std::optional<std::uint32_t> dataSizeField) {
  if (signature.size() != kSignatureSize) {
    throw std::invalid_argument("slot signature \"" + std::string(signature) + "\" is not " +
                                std::to_string(kSignatureSize) + " bytes");
  }
  // SlotLength is the trailer plus the room, so the room may not pass this bound: a room of
  // exactly kMaxRoom gives a SlotLength of 0xFFFFFFFF.
  constexpr std::uint64_t kMaxRoom = std::numeric_limits<std::uint32_t>::max() - kSlotTrailerSize;
  if (data.size() > kMaxRoom) {
    throw std::invalid_argument("slot data of " + std::to_string(data.size()) + " bytes is too large");
  }
  const auto dataSize = static_cast<std::uint32_t>(data.size());
  // Without a room, the slot holds just its data and has no spare space.
  const std::uint32_t slotRoom = room.value_or(dataSize);
  if (slotRoom < dataSize) {
    throw std::invalid_argument("slot " + std::string(signature) + ": room of " +
                                std::to_string(slotRoom) + " bytes is smaller than its data (" +
                                std::to_string(dataSize) + " bytes)");
  }
  if (slotRoom > kMaxRoom) {
    throw std::invalid_argument("slot room of " + std::to_string(slotRoom) + " bytes is too large");
  }

  ImageSlotHeader header{};
  std::memcpy(header.Signature, signature.data(), kSignatureSize);
  header.SlotLength = kSlotTrailerSize + slotRoom;
  // The DataSize field can be set apart from the bytes written; without that, it is their count.
  header.DataSize = dataSizeField.value_or(dataSize);

  // The buffer starts zero-filled, so the room past the data and the trailer read as zeros: 10
  // data bytes in a room of 16 leave 6 zero bytes, then the trailer.
  Bytes out(kSlotHeaderSize + std::size_t{slotRoom} + kSlotTrailerSize, 0);
  std::memcpy(out.data(), &header, sizeof header);
  std::copy(data.begin(), data.end(), out.begin() + kSlotHeaderSize);
  return out;
}

SlotArea& SlotArea::setData(SlotId id, Bytes data) {
  // This marks the slot present again, even if omit() came first.
  spec(id).present = true;
  spec(id).data = std::move(data);
  return *this;
}

SlotArea& SlotArea::setRoom(SlotId id, std::uint32_t room) {
  spec(id).room = room;
  return *this;
}

SlotArea& SlotArea::setDataSizeField(SlotId id, std::uint32_t value) {
  spec(id).dataSizeField = value;
  return *this;
}

SlotArea& SlotArea::omit(SlotId id) {
  spec(id).present = false;
  return *this;
}

SlotArea& SlotArea::insertBefore(SlotId id, std::span<const std::uint8_t> raw) {
  Bytes& before = spec(id).before;
  before.insert(before.end(), raw.begin(), raw.end());
  return *this;
}

SlotArea& SlotArea::append(std::span<const std::uint8_t> raw) {
  after_.insert(after_.end(), raw.begin(), raw.end());
  return *this;
}

Bytes SlotArea::build() const {
  Bytes out;
  for (const SlotInfo& slot : kSlots) {
    const Spec& s = spec(slot.id);
    out.insert(out.end(), s.before.begin(), s.before.end());
    // Bytes inserted before a slot are written even when the slot is omitted.
    if (!s.present) continue;
    const Bytes encoded = encodeSlot(slot.signature, s.data, s.room, s.dataSizeField);
    out.insert(out.end(), encoded.begin(), encoded.end());
  }
  out.insert(out.end(), after_.begin(), after_.end());
  return out;
}

// Gives where the slot's header would start in build()'s output, or nothing for an omitted slot;
// nothing is encoded here, so a room smaller than its data is not refused.
std::optional<std::size_t> SlotArea::offsetOf(SlotId id) const {
  std::size_t offset = 0;
  for (const SlotInfo& slot : kSlots) {
    const Spec& s = spec(slot.id);
    offset += s.before.size();
    if (slot.id == id) return s.present ? std::optional(offset) : std::nullopt;
    if (s.present) {
      offset += kSlotHeaderSize + std::size_t{s.room.value_or(static_cast<std::uint32_t>(s.data.size()))} +
                kSlotTrailerSize;
    }
  }
  return std::nullopt;
}

std::vector<FoundSlot> scanSlotArea(std::span<const std::uint8_t> area) {
  std::vector<FoundSlot> found;
  std::size_t cursor = 0;
  while (area.size() - cursor >= kSignatureSize) {
    const SlotInfo* match = nullptr;
    ImageSlotHeader header{};
    if (area.size() - cursor >= kSlotHeaderSize) {
      for (const SlotInfo& slot : kSlots) {
        if (std::memcmp(area.data() + cursor, slot.signature.data(), kSignatureSize) == 0) {
          std::memcpy(&header, area.data() + cursor, sizeof header);
          // A slot whose data runs past the end counts as missing.
          if (header.DataSize <= area.size() - cursor - kSlotHeaderSize) match = &slot;
          break;
        }
      }
    }
    if (match == nullptr) {
      ++cursor;
      continue;
    }
    found.push_back({match->id, cursor, header.SlotLength, header.DataSize});
    // Only the header and the DataSize bytes are skipped; the rest of the room and the trailer are
    // then scanned one byte at a time.
    cursor += kSlotHeaderSize + header.DataSize;
  }
  return found;
}

}  // namespace image_slots
