/*
 * Holds the flash as a byte vector that starts all FFh. An erase refills a 1 KB sector unless it
 * was marked stuck, programming ANDs into the cells, and reads pad with FFh past the end and XOR
 * in the injected masks.
 */
#include "sim_ec/ec_flash.h"

#include <algorithm>
#include <cstddef>

namespace sim_ec {

EcFlash::EcFlash(uint32_t blocks) : bytes_(static_cast<size_t>(blocks) * kBlockSize, 0xFF) {}

bool EcFlash::EraseSector(uint32_t address) {
  if (address >= size()) return false;
  const uint32_t sector = address / kSectorSize;
  if (stuck_sectors_.count(sector) == 0)
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(sector) * kSectorSize, kSectorSize, 0xFF);
  return true;
}

bool EcFlash::Program(uint32_t address, uint8_t value) {
  if (address >= size()) return false;
  // ANDing only clears bits: 0Fh programmed over F0h leaves 00h.
  bytes_[address] &= value;
  return true;
}

void EcFlash::ReadInto(uint32_t address, uint32_t count, std::vector<uint8_t>& out) const {
  const size_t start = out.size();
  const uint64_t end = static_cast<uint64_t>(address) + count;
  if (address < size()) {
    const auto first = bytes_.begin() + address;
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(std::min<uint64_t>(end, size()) - address));
  }
  // Bytes past the flash are padded with FFh so the caller always gets count bytes.
  out.resize(start + count, 0xFF);
  // Only faults within [address, address+count) apply, including those on padded bytes.
  for (auto it = corrupt_reads_.lower_bound(address); it != corrupt_reads_.end() && it->first < end; ++it)
    out[start + (it->first - address)] ^= it->second;
}

}  // namespace sim_ec
