// PFAT images: the ROM data block after block, the "$PFATHDR" section (a
// 32-byte head, then one header per block) and the "$PFATCER" section (a
// head with the image checksum, then one certificate per block).
//
// The per-block header and certificate are in the simulated firmware's
// format: header +0 u32 header size, +4 u32 flash address, +8 u32 data
// size, +12 u32 certificate size; certificate +0 u32 = byte sum of header
// and data plus the signing key.
//
//   PfatImage pfat{.rom = bios, .romBlockSize = 0x10000, .flashBase = 0xFFF00000};
//   Bytes file = pfat.build();
#pragma once

#include <cstdint>
#include <optional>

#include "image_builders/bytes.h"

namespace image_builders {

inline constexpr std::uint32_t kPfatSigningKey = 0x5A17C0DE;  // the simulated firmware's default

struct PfatImage {
  Bytes rom;  // a whole number of ROM blocks
  std::uint32_t romBlockSize = 0x10000;
  std::uint32_t flashBase = 0;  // where block 0's data goes
  std::uint32_t headerBlockSize = 0x40;
  std::uint32_t certificateBlockSize = 0x80;
  std::uint32_t signingKey = kPfatSigningKey;
  bool withCertificates = true;     // false: no "$PFATCER" section
  bool badChecksum = false;         // the stored sum one off
  std::optional<std::uint32_t> headerBlockCount;       // the head's count when not the real one
  std::optional<std::uint32_t> certificateBlockCount;  // the certificate head's count (checksum range)

  std::uint32_t blockCount() const { return static_cast<std::uint32_t>(rom.size() / romBlockSize); }
  Bytes headerSection() const;
  Bytes certificateSection() const;  // its checksum field 0
  // ROM data, header section, certificate section, with the checksum set.
  Bytes build() const;
};

// The u32 byte sum of the image up to the certificate section's end, with
// the checksum field counted as 0: computed here independently.
std::uint32_t pfatChecksum(const Bytes &image, std::size_t certificateAt, std::size_t certificateEnd);

}  // namespace image_builders
