// The EC's NOR flash: 1 to 4 blocks of 64 KB, erased in 1 KB sectors to FFh;
// programming can only clear bits, so writing unerased flash shows up as
// wrong bytes. Faults: sectors that will not erase, bytes that read back wrong.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace sim_ec {

class EcFlash {
 public:
  static constexpr uint32_t kBlockSize = 0x10000;
  static constexpr uint32_t kSectorSize = 0x400;

  explicit EcFlash(uint32_t blocks);

  uint32_t blocks() const { return static_cast<uint32_t>(bytes_.size() / kBlockSize); }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  // The cells themselves, for setting up and inspecting a test.
  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Erases the sector holding `address`; false when it lies outside the flash.
  bool EraseSector(uint32_t address);
  // NOR programming; false when `address` lies outside the flash.
  bool Program(uint32_t address, uint8_t value);
  // Appends `count` bytes from `address` as a read shows them: FFh outside
  // the flash, injected read faults applied.
  void ReadInto(uint32_t address, uint32_t count, std::vector<uint8_t>& out) const;

  void FailEraseAt(uint32_t address) { stuck_sectors_.insert(address / kSectorSize); }
  void CorruptReadAt(uint32_t address, uint8_t xor_mask) { corrupt_reads_[address] = xor_mask; }

 private:
  std::vector<uint8_t> bytes_;
  std::set<uint32_t> stuck_sectors_;
  std::map<uint32_t, uint8_t> corrupt_reads_;
};

}  // namespace sim_ec
