// NRX files: "$NRX" and the header length, the rest of the header, an
// optional "$BIS" block, the FD, then the FD's CRC and the whole file's CRC
// (CRC-32/JAMCRC, computed here bit by bit, apart from the driver's code).
//
//   Bytes file = NrxFile{.fd = rom, .bisLength = 0x30}.build();
#pragma once

#include <cstdint>
#include <optional>

#include "image_builders/bytes.h"

namespace image_builders {

// CRC-32/JAMCRC: reflected 04C11DB7h, initial FFFFFFFFh, no final XOR.
std::uint32_t jamCrc(const std::uint8_t *data, std::size_t length);

struct NrxFile {
  Bytes fd;
  std::uint8_t headerLength = 0x40;
  std::optional<std::uint16_t> bisLength;  // a "$BIS" block of this length
  // Flip one bit of the FD's or the whole file's checksum after they are set.
  bool badFdChecksum = false;
  bool badEntireChecksum = false;

  // Where the FD begins in the built file (before any move back).
  std::size_t fdOffset() const { return headerLength + (bisLength ? *bisLength : 0); }
  Bytes build() const;
};

}  // namespace image_builders
