/*
 * Builds NRX files by laying out the header, an optional $BIS block and the FD, then appending two
 * CRC-32/JAMCRC values. The flags flip the low bit of a stored CRC so that tests get bad
 * checksums.
 */
#include "image_builders/nrx_file.h"

namespace image_builders {

std::uint32_t jamCrc(const std::uint8_t *data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // The bitwise reflected step: 0u - (crc & 1) is all ones when the low bit is set, so the
    // polynomial is XORed in only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

Bytes NrxFile::build() const {
  // The header is filled with 4Eh, "$NRX" overwrites its first 4 bytes, and byte 4 holds the
  // length when the header is long enough.
  Bytes file(headerLength, 0x4E);
  putBytes(file, 0, toBytes("$NRX"));
  if (headerLength > 4) file[4] = headerLength;
  if (bisLength) {
    Bytes block(*bisLength, 0xB1);
    putBytes(block, 0, toBytes("$BIS"));
    if (block.size() >= 6) {
      // The block's own length is written as a little-endian u16 at +4 when the block has room for
      // it.
      block[4] = static_cast<std::uint8_t>(*bisLength);
      block[5] = static_cast<std::uint8_t>(*bisLength >> 8);
    }
    file.insert(file.end(), block.begin(), block.end());
  }
  file.insert(file.end(), fd.begin(), fd.end());
  // The FD checksum covers everything after the header, so it includes any $BIS block as well as
  // the FD.
  appendU32(file, jamCrc(file.data() + headerLength, file.size() - headerLength) ^ (badFdChecksum ? 1u : 0u));
  // The whole-file checksum is taken after the FD checksum is appended, so it covers that checksum
  // too.
  appendU32(file, jamCrc(file.data(), file.size()) ^ (badEntireChecksum ? 1u : 0u));
  return file;
}

}  // namespace image_builders
