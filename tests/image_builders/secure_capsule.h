// Secure capsules: the capsule signature, optionally the flash driver (with
// its "K#EFI#DRV_" marker), then image slots (BIOS, INI, EC, ME, device
// firmware, PFAT, ...) in the order they are added.
//
//   SecureCapsuleBuilder capsule;
//   capsule.withDriver().bios(romImageForModel("TRV-14", "1.02")).ec(Bytes(0x20000, 0xEC));
//   Bytes file = capsule.build();
//   std::size_t ecAt = *capsule.slotOffset(SlotId::Ec);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_builders/bytes.h"
#include "image_slots/slot_table.h"

namespace image_builders {

using image_slots::SlotId;

// "$QTW" and the capsule GUID DDA13833-C342-4EAE-B5C9-C2D7D613DBB8 in UEFI byte order.
inline constexpr std::array<std::uint8_t, 20> kSecureCapsuleSignature = {
    '$', 'Q', 'T', 'W', 0x33, 0x38, 0xA1, 0xDD, 0x42, 0xC3, 0xAE, 0x4E, 0xB5, 0xC9, 0xC2, 0xD7, 0xD6, 0x13, 0xDB, 0xB8,
};
inline constexpr std::string_view kEfiDriverMarker = "K#EFI#DRV_";
// What a copy of the driver holds: the marker and the driver's version.
inline constexpr std::string_view kEfiDriverVersionMarker = "K#EFI#DRV_1.2d";
inline constexpr std::size_t kCapsuleHeaderSize = 32;

class SecureCapsuleBuilder {
 public:
  // Leaves the signature out: a plain file with slots.
  SecureCapsuleBuilder &withoutSignature();
  // Embeds a driver: its marker, then the driver's bytes (any).
  SecureCapsuleBuilder &withDriver(Bytes driverBytes = {});

  // A slot with this data (empty data: a present, empty slot).
  SecureCapsuleBuilder &slot(SlotId id, Bytes data);
  SecureCapsuleBuilder &bios(Bytes data) { return slot(SlotId::Bios, std::move(data)); }
  SecureCapsuleBuilder &ini(std::string_view text) { return slot(SlotId::Ini, toBytes(text)); }
  SecureCapsuleBuilder &ec(Bytes data) { return slot(SlotId::Ec, std::move(data)); }
  SecureCapsuleBuilder &me(Bytes data) { return slot(SlotId::Me, std::move(data)); }
  SecureCapsuleBuilder &deviceFw(Bytes data) { return slot(SlotId::DeviceFw, std::move(data)); }
  SecureCapsuleBuilder &pfat(Bytes header, Bytes certificate);
  // Writes this DataSize into the last slot added of that kind (a header
  // that claims more data than follows).
  SecureCapsuleBuilder &dataSizeField(SlotId id, std::uint32_t value);
  // Leaves off the capsule's last bytes (cuts into the last slot).
  SecureCapsuleBuilder &cutEnd(std::size_t bytes);

  Bytes build() const;
  // Where the slot's header lies in build()'s result; the first of its kind.
  std::optional<std::size_t> slotOffset(SlotId id) const;

 private:
  struct SlotSpec {
    SlotId id;
    Bytes data;
    std::optional<std::uint32_t> dataSizeField;
  };
  // The bytes and where each slot begins.
  Bytes layout(std::vector<std::size_t> *slotOffsets) const;

  bool signature_ = true;
  std::optional<Bytes> driver_;
  std::vector<SlotSpec> slots_;
  std::size_t cut_ = 0;
};

}  // namespace image_builders
