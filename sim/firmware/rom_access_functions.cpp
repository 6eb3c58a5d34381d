// 14h (read) and 15h (write) of the BIOS flash: ECX the size, ESI the
// buffer, EDI the flash address. Any range inside the ROM is served; a range
// outside it, a size of 0 or a buffer outside memory answers 03h.
//
// 14h answers 2Ah for a range that touches a locked ME region; 15h answers
// 29h for a range the firmware declines. A write erases every erase block it
// touches (keeping the bytes outside the range, as a firmware's
// read-modify-write does) and programs the range.
#include <algorithm>

#include "sim/firmware/flash_geometry.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"
#include "sim/uefi/failure.h"

namespace sim {
namespace {

constexpr uint8_t kReadFunction = 0x14;
constexpr uint8_t kWriteFunction = 0x15;
constexpr uint8_t kMeLocked = 0x2A;
constexpr uint8_t kSkipBlock = 0x29;

bool InsideRom(const FlashRom &flash, uint32_t address, uint32_t size) {
  return size != 0 && address >= flash.Base() && uint64_t{address} + size <= 0x100000000ull;
}

void Charge(ZentiCallContext &context, uint64_t ns) {
  context.board().flash.counters.hardwareNs += ns;
  context.Charge(ns);
}

// The next scripted status of the address, or nullopt for the normal answer.
std::optional<uint8_t> ScriptedStatus(std::map<uint32_t, std::deque<uint8_t>> &scripts, uint32_t address) {
  auto it = scripts.find(address);
  if (it == scripts.end() || it->second.empty()) return std::nullopt;
  const uint8_t status = it->second.front();
  it->second.pop_front();
  if (status == zenti_status::kSuccess) return std::nullopt;
  return status;
}

// Counts the SMI and charges it; the rest of the call is charged as it goes.
void CountSmi(ZentiCallContext &context, uint8_t function) {
  FlashRom &flash = context.board().flash;
  ++flash.counters.smis[function];
  Charge(context, flash.cost.perSmiNs);
}

bool ReadLocked(FlashRom &flash, uint32_t address, uint32_t size) {
  for (LockedMeRange &lock : flash.faults.lockedMe) {
    if (lock.unlocked || !lock.range.Overlaps(address, size)) continue;
    if (lock.unlocksOnRetry) lock.unlocked = true;
    return true;
  }
  return false;
}

// True when the write is lost; uses up one lost write of each range it touches.
bool WriteLost(FlashRom &flash, uint32_t address, uint32_t size) {
  bool lost = false;
  for (LostWrites &loss : flash.faults.lostWrites) {
    if (loss.count == 0 || !loss.range.Overlaps(address, size)) continue;
    if (loss.count != UINT32_MAX) --loss.count;
    lost = true;
  }
  return lost;
}

// The erase blocks of the board's geometry that the range touches.
uint64_t EraseBlocksTouched(const FlashRom &flash, uint32_t address, uint32_t size) {
  uint64_t count = 0;
  const uint64_t end = uint64_t{address} + size;
  for (uint64_t at = address; at < end; ++count) {
    const std::optional<FlashBlock> block = FlashBlockAt(flash, static_cast<uint32_t>(at));
    if (!block) break;
    at = uint64_t{block->address} + block->size;
  }
  return count;
}

}  // namespace

uint8_t ReadRomFunction(ZentiCallContext &context) {
  CountSmi(context, kReadFunction);
  const uint32_t size = context.in().ecx;
  const uint32_t address = context.in().edi;
  FlashRom &flash = context.board().flash;
  if (!InsideRom(flash, address, size)) return zenti_status::kInvalidParameter;
  if (std::optional<uint8_t> status = ScriptedStatus(flash.faults.readStatuses, address)) return *status;
  if (ReadLocked(flash, address, size)) return kMeLocked;
  if (!context.Write(context.in().esi, ReadFlash(flash, address, size))) return zenti_status::kInvalidParameter;
  flash.counters.bytesRead += size;
  Charge(context, flash.cost.perByteReadNs * size);
  return zenti_status::kSuccess;
}

uint8_t WriteRomFunction(ZentiCallContext &context) {
  CountSmi(context, kWriteFunction);
  const uint32_t size = context.in().ecx;
  const uint32_t address = context.in().edi;
  FlashRom &flash = context.board().flash;
  if (!InsideRom(flash, address, size)) return zenti_status::kInvalidParameter;
  if (std::optional<uint8_t> status = ScriptedStatus(flash.faults.writeStatuses, address)) return *status;
  for (const FlashRange &declined : flash.faults.declinedWrites)
    if (declined.Overlaps(address, size)) return kSkipBlock;
  auto data = context.Read(context.in().esi, size);
  if (!data) return zenti_status::kInvalidParameter;

  const uint64_t erased = EraseBlocksTouched(flash, address, size);
  flash.counters.blocksErased += erased;
  flash.counters.bytesWritten += size;
  Charge(context, flash.cost.perEraseBlockNs * erased + flash.cost.perByteProgrammedNs * size);
  if (!WriteLost(flash, address, size)) WriteFlash(flash, address, *data);
  return zenti_status::kSuccess;
}

std::vector<uint8_t> ReadFlash(const FlashRom &flash, uint32_t address, uint32_t size) {
  std::vector<uint8_t> out(size, 0xFF);
  const uint64_t offset = uint64_t{address} - flash.Base();
  if (offset < flash.contents.size()) {
    const uint64_t stored = std::min<uint64_t>(size, flash.contents.size() - offset);
    std::copy_n(flash.contents.begin() + static_cast<std::ptrdiff_t>(offset), stored, out.begin());
  }
  return out;
}

std::vector<uint8_t> FlashImage(const FlashRom &flash) { return ReadFlash(flash, flash.Base(), flash.size); }

void WriteFlash(FlashRom &flash, uint32_t address, std::span<const uint8_t> bytes) {
  const uint64_t offset = uint64_t{address} - flash.Base();
  if (address < flash.Base() || offset + bytes.size() > flash.size) {
    ReportFailure("WriteFlash: range outside the ROM");
    return;
  }
  if (flash.contents.size() < flash.size) flash.contents.resize(flash.size, 0xFF);
  std::copy(bytes.begin(), bytes.end(), flash.contents.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace sim
