/*
 * Reads and writes check that the arena holds the whole range, copy the bytes, then append the
 * access to the call's record; ReadSecret reuses Read and blanks only the recorded copy.
 */
#include "sim/firmware/call_context.h"

#include <algorithm>
#include <cstring>

#include "sim/uefi/arena.h"
#include "sim/uefi/platform.h"

namespace sim {

std::optional<std::vector<uint8_t>> ZentiCallContext::Read(uint64_t address, uint64_t length) {
  if (!Arena::Contains(address, length)) return std::nullopt;
  std::vector<uint8_t> bytes(length);
  if (length != 0) std::memcpy(bytes.data(), Arena::Pointer(address), length);
  record_.reads.push_back({static_cast<uint32_t>(address), bytes});
  return bytes;
}

std::optional<std::vector<uint8_t>> ZentiCallContext::ReadSecret(uint64_t address, uint64_t length) {
  std::optional<std::vector<uint8_t>> bytes = Read(address, length);
  // back() is the entry Read just appended, so only the record is zeroed; the caller still gets
  // the real bytes.
  if (bytes) std::fill(record_.reads.back().bytes.begin(), record_.reads.back().bytes.end(), 0);
  return bytes;
}

bool ZentiCallContext::Write(uint64_t address, std::span<const uint8_t> bytes) {
  if (!Arena::Contains(address, bytes.size())) return false;
  if (!bytes.empty()) std::memcpy(Arena::Pointer(address), bytes.data(), bytes.size());
  // The record keeps the address truncated to 32 bits.
  record_.writes.push_back({static_cast<uint32_t>(address), std::vector<uint8_t>(bytes.begin(), bytes.end())});
  return true;
}

void ZentiCallContext::Charge(uint64_t nanoseconds) {
  // Zero charges and calls made without a platform leave time unchanged.
  if (nanoseconds != 0 && Platform::Exists()) Platform::Current().Clock().AdvanceNanoseconds(nanoseconds);
}

}  // namespace sim
