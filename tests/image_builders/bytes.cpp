/*
 * Little-endian and growing writes into byte vectors for the image builders. putBytes is the
 * single routine that grows a buffer, and putU32 and appendU32 both go through it, so a write past
 * the end extends the vector instead of overrunning it.
 */
#include "image_builders/bytes.h"

#include <algorithm>

namespace image_builders {

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

void putBytes(Bytes &out, std::size_t at, std::span<const std::uint8_t> bytes, std::uint8_t fill) {
  // Growth fills any gap between the old end and at with fill, not only the bytes that are
  // written.
  if (out.size() < at + bytes.size()) out.resize(at + bytes.size(), fill);
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void putU32(Bytes &out, std::size_t at, std::uint32_t value) {
  const std::uint8_t le[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  putBytes(out, at, le);
}

void appendU32(Bytes &out, std::uint32_t value) { putU32(out, out.size(), value); }

std::size_t alignUp(std::size_t value, std::size_t alignment) {
  // The value is rounded up to a multiple of alignment, e.g. alignUp(23h, 16) = 30h; alignment
  // must not be 0.
  return (value + alignment - 1) / alignment * alignment;
}

}  // namespace image_builders
