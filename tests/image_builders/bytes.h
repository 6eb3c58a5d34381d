// Byte buffers and the little helpers the image builders share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace image_builders {

using Bytes = std::vector<std::uint8_t>;

Bytes toBytes(std::string_view text);
// Writes bytes at an offset, growing the buffer (with Fill) when needed.
void putBytes(Bytes &out, std::size_t at, std::span<const std::uint8_t> bytes, std::uint8_t fill = 0);
void putU32(Bytes &out, std::size_t at, std::uint32_t value);
void appendU32(Bytes &out, std::uint32_t value);
std::size_t alignUp(std::size_t value, std::size_t alignment);

}  // namespace image_builders
