// How the BIOS flash is laid out as the firmware describes it: the flash part
// and its erase blocks (13h), the private and protection regions (12h), and
// the flash-descriptor regions of the board and of an image (17h). The
// records are plain data, members of the board's FlashRom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// Consecutive erase blocks of one size.
struct FlashBlockGroup {
  uint32_t blockSize;  // bytes, a multiple of 256
  uint32_t count;
  bool operator==(const FlashBlockGroup &) const = default;
};

// The default erase block: the blocks of a board that lists none.
inline constexpr uint32_t kDefaultFlashBlockSize = 0x1000;

// What 13h says about the part besides its blocks.
struct FlashPartIdentity {
  std::string vendor = "Simflash";   // at most 30 characters answered
  std::string partName = "TRVSPI128";  // at most 31
  uint32_t deviceId = 0x00531840;
  // The size code answered when not the one that matches the size (1-11 for
  // 128 KiB << (code - 1), FFh for "see SizeSpecified").
  std::optional<uint8_t> sizeIndex;
};

// 12h: a region the update never writes unless private-region movement or
// the ALP rule applies.
struct PrivateRegion {
  uint32_t start;  // physical address
  uint32_t size;
};

// 12h: a typed region the update keeps unless told to write its type.
struct ProtectRegion {
  uint8_t type;  // region type as in the whole ROM map
  uint32_t start;
  uint32_t size;
};

// 17h: a region of a flash divided by a descriptor.
struct DescriptorRegion {
  uint8_t type;     // 00h descriptor, 01h BIOS, 02h ME, 03h GbE, 04h platform data, 05h EC, 20h Ignition ME
  uint32_t offset;  // from the start of the flash
  uint32_t size;
  uint8_t access = 0;
};

}  // namespace sim
