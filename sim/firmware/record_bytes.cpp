/*
 * Gives little-endian field access to firmware records. Every getter and putter goes through Fits,
 * which reports a failure for a field that runs past the record. After such a failure, getters
 * return 0 (or an all-zero GUID) and putters write nothing. HasAscii is the exception: it only
 * compares and reports nothing on a short record, so tag checks fail quietly.
 */
#include "sim/firmware/record_bytes.h"

#include <algorithm>

#include "sim/uefi/failure.h"

namespace sim::bytes {
namespace {

bool Fits(size_t size, size_t offset, size_t width) {
  // Checking offset first and then width against what remains keeps offset plus width from
  // wrapping. For size 12 at offset 8, width 4 fits and width 5 does not.
  if (offset <= size && width <= size - offset) return true;
  ReportFailure("simulated firmware: field of " + std::to_string(width) + " bytes at offset " +
                std::to_string(offset) + " outside a record of " + std::to_string(size) + " bytes");
  return false;
}

uint64_t GetLe(std::span<const uint8_t> data, size_t offset, size_t width) {
  if (!Fits(data.size(), offset, width)) return 0;
  uint64_t value = 0;
  // Byte i lands at bit 8*i, so bytes 34 12 read as 1234h.
  for (size_t i = 0; i < width; ++i) value |= uint64_t{data[offset + i]} << (8 * i);
  return value;
}

void PutLe(std::span<uint8_t> data, size_t offset, size_t width, uint64_t value) {
  if (!Fits(data.size(), offset, width)) return;
  for (size_t i = 0; i < width; ++i) data[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// The narrower getters truncate the 64-bit value, which already has only width bytes set.
uint8_t Get8(std::span<const uint8_t> data, size_t offset) { return static_cast<uint8_t>(GetLe(data, offset, 1)); }
uint16_t Get16(std::span<const uint8_t> data, size_t offset) { return static_cast<uint16_t>(GetLe(data, offset, 2)); }
uint32_t Get32(std::span<const uint8_t> data, size_t offset) { return static_cast<uint32_t>(GetLe(data, offset, 4)); }
uint64_t Get64(std::span<const uint8_t> data, size_t offset) { return GetLe(data, offset, 8); }
void Put8(std::span<uint8_t> data, size_t offset, uint8_t value) { PutLe(data, offset, 1, value); }
void Put16(std::span<uint8_t> data, size_t offset, uint16_t value) { PutLe(data, offset, 2, value); }
void Put32(std::span<uint8_t> data, size_t offset, uint32_t value) { PutLe(data, offset, 4, value); }
void Put64(std::span<uint8_t> data, size_t offset, uint64_t value) { PutLe(data, offset, 8, value); }

void PutAscii(std::span<uint8_t> data, size_t offset, std::string_view text) {
  if (!Fits(data.size(), offset, text.size())) return;
  for (size_t i = 0; i < text.size(); ++i) data[offset + i] = static_cast<uint8_t>(text[i]);
}

bool HasAscii(std::span<const uint8_t> data, size_t offset, std::string_view text) {
  if (offset > data.size() || text.size() > data.size() - offset) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (data[offset + i] != static_cast<uint8_t>(text[i])) return false;
  return true;
}

void PutUtf16(std::span<uint8_t> data, size_t offset, std::u16string_view text, size_t maxChars) {
  // Text longer than maxChars is cut and no terminator is written. With 40 characters and a limit
  // of 32, exactly 64 bytes change.
  size_t count = std::min(text.size(), maxChars);
  if (!Fits(data.size(), offset, count * 2)) return;
  for (size_t i = 0; i < count; ++i) PutLe(data, offset + 2 * i, 2, text[i]);
}

EFI_GUID GetGuid(std::span<const uint8_t> data, size_t offset) {
  EFI_GUID guid{};
  if (!Fits(data.size(), offset, 16)) return guid;
  // Data1 to Data3 are read little-endian, and Data4 is copied in stored byte order.
  guid.Data1 = Get32(data, offset);
  guid.Data2 = Get16(data, offset + 4);
  guid.Data3 = Get16(data, offset + 6);
  for (size_t i = 0; i < 8; ++i) guid.Data4[i] = data[offset + 8 + i];
  return guid;
}

// Returns 4 bytes; 1 gives 01 00 00 00.
Bytes Le32(uint32_t value) {
  Bytes out(4);
  Put32(out, 0, value);
  return out;
}

}  // namespace sim::bytes
