// The slot area: the bytes of the driver file's last section, one image slot
// after the other.
//
// A slot is its 24-byte header, the room reserved for data (DataSize bytes
// used, the rest zeros) and eight zero bytes. SlotLength holds 8 + room, so an
// empty slot takes 32 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "image_slots/slot_table.h"

namespace image_slots {

using Bytes = std::vector<std::uint8_t>;

#pragma pack(push, 1)
struct ImageSlotHeader {
  char Signature[kSignatureSize];
  std::uint32_t SlotLength;  // 8 + room; the driver never reads it
  std::uint32_t DataSize;    // 0: present but empty
};
#pragma pack(pop)
static_assert(sizeof(ImageSlotHeader) == 24);

inline constexpr std::size_t kSlotHeaderSize = sizeof(ImageSlotHeader);
inline constexpr std::uint32_t kSlotTrailerSize = 8;

// One slot's bytes. The room defaults to the data size; a room smaller than the
// data throws std::invalid_argument. dataSizeField, when given, is written as
// DataSize instead of the data's real size (for fixtures of broken slots).
Bytes encodeSlot(std::string_view signature, std::span<const std::uint8_t> data,
                 std::optional<std::uint32_t> room = {},
                 std::optional<std::uint32_t> dataSizeField = {});

// Builder of a slot area: starts with the fifteen slots present and empty.
class SlotArea {
 public:
  SlotArea& setData(SlotId id, Bytes data);
  SlotArea& setRoom(SlotId id, std::uint32_t room);
  SlotArea& setDataSizeField(SlotId id, std::uint32_t value);
  SlotArea& omit(SlotId id);
  // Raw bytes (filler, unknown slots) put just ahead of a slot, or after the
  // last one; they stay in place even when that slot is omitted.
  SlotArea& insertBefore(SlotId id, std::span<const std::uint8_t> raw);
  SlotArea& append(std::span<const std::uint8_t> raw);

  bool present(SlotId id) const { return spec(id).present; }
  const Bytes& data(SlotId id) const { return spec(id).data; }

  Bytes build() const;
  // Where the slot's header lies in build()'s result; nullopt when omitted.
  std::optional<std::size_t> offsetOf(SlotId id) const;

 private:
  struct Spec {
    bool present = true;
    Bytes data;
    std::optional<std::uint32_t> room;
    std::optional<std::uint32_t> dataSizeField;
    Bytes before;
  };
  Spec& spec(SlotId id) { return specs_[static_cast<std::size_t>(id)]; }
  const Spec& spec(SlotId id) const { return specs_[static_cast<std::size_t>(id)]; }

  std::array<Spec, kSlotCount> specs_{};
  Bytes after_;
};

// A known slot as the driver's scan finds it.
struct FoundSlot {
  SlotId id;
  std::size_t offset;  // of the header inside the scanned bytes
  std::uint32_t slotLength;
  std::uint32_t dataSize;
};

// Scans the way the driver does: at each position the fifteen signatures are
// tried in table order; a match jumps over the slot's header and data, any
// other byte is passed over one at a time. A slot whose header or data runs
// past the end is not taken. Every match is returned, in file order.
std::vector<FoundSlot> scanSlotArea(std::span<const std::uint8_t> area);

}  // namespace image_slots
