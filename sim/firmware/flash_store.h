// The BIOS flash as the firmware reads (14h) and writes (15h) it: the bytes,
// the faults a test injects, the counters of what was done, and the cost of
// each operation on a real machine, charged to the virtual clock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <vector>

namespace sim {

// What the flash costs on a real laptop. Every default lives here:
// - an SMI, from the port write through SMM entry, the rendezvous of all
//   cores, the handler's dispatch and the return: about 100 us;
// - reading through the chipset's SPI controller (hardware sequencing, 64
//   bytes per cycle at 50 MHz): about 20 MB/s, 50 ns a byte;
// - erasing one 4 KiB sector of a SPI NOR part: 45 ms typical;
// - programming: a 256-byte page in 0.4 ms typical, about 1.6 us a byte.
struct FlashCostModel {
  uint64_t perSmiNs = 100'000;
  uint64_t perByteReadNs = 50;
  uint64_t perEraseBlockNs = 45'000'000;
  uint64_t perByteProgrammedNs = 1'600;
};

// What reached the flash since the board was made.
struct FlashCounters {
  std::map<uint8_t, uint64_t> smis;  // per function (14h, 15h)
  uint64_t bytesRead = 0;
  uint64_t bytesWritten = 0;   // programmed, whether or not it stuck
  uint64_t blocksErased = 0;
  uint64_t hardwareNs = 0;     // the cost model's total

  uint64_t Smis(uint8_t function) const {
    auto it = smis.find(function);
    return it == smis.end() ? 0 : it->second;
  }
};

// A byte range of the flash by physical address.
struct FlashRange {
  uint32_t start = 0;
  uint32_t size = 0;

  bool Overlaps(uint64_t address, uint64_t length) const {
    return size != 0 && length != 0 && address < uint64_t{start} + size && uint64_t{start} < address + length;
  }
};

// A locked ME region: a read that touches it answers 2Ah and leaves the
// destination as it was. With unlocksOnRetry the first such answer unlocks
// it, so the driver's one retry and every later read succeed.
struct LockedMeRange {
  FlashRange range;
  bool unlocksOnRetry = false;
  bool unlocked = false;  // state: set by the first 2Ah of an unlocking lock
};

// Writes that report success and change nothing: the next `count` writes
// that touch the range (UINT32_MAX: every one).
struct LostWrites {
  FlashRange range;
  uint32_t count = 0;
};

struct FlashFaults {
  std::vector<LockedMeRange> lockedMe;
  std::vector<FlashRange> declinedWrites;  // 15h answers 29h
  std::vector<LostWrites> lostWrites;
  // Statuses of the next 14h / 15h calls at a flash address (EDI), in order:
  // 00h is the normal answer, any other status is answered alone.
  std::map<uint32_t, std::deque<uint8_t>> readStatuses;
  std::map<uint32_t, std::deque<uint8_t>> writeStatuses;
};

struct FlashRom;

// Size bytes of the flash from a physical address; erased (FFh) where the
// contents were never written. The range lies inside the ROM.
std::vector<uint8_t> ReadFlash(const FlashRom &flash, uint32_t address, uint32_t size);
// The whole ROM, base first.
std::vector<uint8_t> FlashImage(const FlashRom &flash);
// Stores bytes at a physical address inside the ROM (no fault, no counter).
void WriteFlash(FlashRom &flash, uint32_t address, std::span<const uint8_t> bytes);

}  // namespace sim
