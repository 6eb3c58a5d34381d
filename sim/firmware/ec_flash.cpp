/*
 * Derives the EC flash's total size, its 21h size code, and an FFh-padded read of its contents.
 */
#include "sim/firmware/ec_flash.h"

#include <algorithm>

namespace sim {

uint64_t EcFlash::Size() const {
  uint64_t size = 0;
  for (uint32_t part : parts) size += part;
  return size;
}

uint8_t EcFlash::SizeCode(uint64_t size) {
  // Example: the default part of 0x20000 is 0x10000 << 1, so it answers code 01h.
  for (uint8_t code = 0; code <= 5; ++code)
    if (size == (uint64_t{0x10000} << code)) return code;
  return 0xFF;
}

std::vector<uint8_t> EcFlash::Read(size_t length) const {
  std::vector<uint8_t> bytes(length, 0xFF);
  std::copy_n(contents.begin(), std::min(length, contents.size()), bytes.begin());
  return bytes;
}

}  // namespace sim
