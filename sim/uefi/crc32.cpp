/*
 * Reflected CRC-32 computed bit by bit with no table: the register starts at all ones, each byte
 * is XORed in and shifted out eight times, and the result is inverted.
 */
#include "sim/uefi/crc32.h"

namespace sim {

uint32_t Crc32(const void *data, size_t length) {
  auto *bytes = static_cast<const uint8_t *>(data);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace sim
