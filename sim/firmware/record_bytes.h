// Little-endian field access at byte offsets, written independently of the
// driver's record structs so that a layout mistake on either side shows. A
// field that does not lie inside the bytes is a mistake of the simulator
// itself: it is reported and reads as 0 / is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uefi/base.h"

namespace sim::bytes {

using Bytes = std::vector<uint8_t>;

uint8_t Get8(std::span<const uint8_t> data, size_t offset);
uint16_t Get16(std::span<const uint8_t> data, size_t offset);
uint32_t Get32(std::span<const uint8_t> data, size_t offset);
uint64_t Get64(std::span<const uint8_t> data, size_t offset);
void Put8(std::span<uint8_t> data, size_t offset, uint8_t value);
void Put16(std::span<uint8_t> data, size_t offset, uint16_t value);
void Put32(std::span<uint8_t> data, size_t offset, uint32_t value);
void Put64(std::span<uint8_t> data, size_t offset, uint64_t value);

// ASCII text without terminator.
void PutAscii(std::span<uint8_t> data, size_t offset, std::string_view text);
// True when the bytes at offset are exactly the text (no terminator).
bool HasAscii(std::span<const uint8_t> data, size_t offset, std::string_view text);

// UTF-16LE text cut to the given number of characters (no terminator added).
void PutUtf16(std::span<uint8_t> data, size_t offset, std::u16string_view text, size_t maxChars);

// An EFI_GUID in its byte layout (Data1..3 little endian, Data4 as bytes).
EFI_GUID GetGuid(std::span<const uint8_t> data, size_t offset);

// The bytes of a 32-bit value, low byte first (a signature in text order).
Bytes Le32(uint32_t value);

}  // namespace sim::bytes
