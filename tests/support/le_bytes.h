// Little-endian fields and text in a byte buffer, for records that tests
// build or read by hand (not with the simulator's or the driver's code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline uint32_t Le32At(const Bytes &b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 | uint32_t{b.at(at + 3)} << 24;
}
inline uint16_t Le16At(const Bytes &b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
inline void SetLe32(Bytes &b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
inline void SetLe16(Bytes &b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void SetText(Bytes &b, size_t at, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) b.at(at + i) = static_cast<uint8_t>(text[i]);
}
inline std::string TextAt(const Bytes &b, size_t at, size_t length) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
}
