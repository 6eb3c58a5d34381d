/*
 * Sends port reads and writes to the registered handlers, and implements the host build's IoRead,
 * IoWrite and AsmReadTsc functions by forwarding them to the bus and clock of Platform::Current(),
 * so each of them aborts when no Platform is alive. Values are cut to the access width in both
 * directions, and each access is added to the log while logging is on.
 */
#include "sim/uefi/io_bus.h"

#include "sim/uefi/platform.h"
#include "uefi/io.h"

namespace sim {
namespace {

// Widths of 4 or more give the full 32-bit mask, which avoids shifting by 32; width 2 gives FFFFh
// and width 0 gives 0.
uint32_t Mask(uint8_t width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }

}  // namespace

void IoBus::Register(uint16_t first, uint32_t count, PortHandler handler) {
  ranges_.push_back({first, count, std::move(handler)});
}

const IoBus::Range *IoBus::Find(uint16_t port) const {
  // Walks from the newest registration back, so a later range over the same port shadows earlier
  // ones; subtracting first before comparing with count avoids computing first + count.
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
    if (port >= it->first && port - it->first < it->count) return &*it;
  return nullptr;
}

uint32_t IoBus::Read(uint16_t port, uint8_t width) {
  const Range *range = Find(port);
  // An unserved port, or a range with no read function, answers all ones for the width, e.g. FFh
  // for a byte read; a handler's answer is masked in the same way.
  uint32_t value = range != nullptr && range->handler.read ? range->handler.read(port, width) & Mask(width) : Mask(width);
  // Read logs the value after the handler has answered, and Write logs before the handler runs, so
  // the log holds the masked value in both cases.
  if (logging_) log_.push_back({false, port, width, value});
  return value;
}

void IoBus::Write(uint16_t port, uint8_t width, uint32_t value) {
  // Masking comes before logging and before the handler, so a 2-byte write of 12345h is logged and
  // delivered as 2345h.
  value &= Mask(width);
  if (logging_) log_.push_back({true, port, width, value});
  const Range *range = Find(port);
  if (range != nullptr && range->handler.write) range->handler.write(port, width, value);
}

}  // namespace sim

// The host build's side of the hardware seam.
UINT8 IoRead8(UINTN Port) { return static_cast<UINT8>(sim::Platform::Current().Io().Read(static_cast<uint16_t>(Port), 1)); }
UINT16 IoRead16(UINTN Port) {
  return static_cast<UINT16>(sim::Platform::Current().Io().Read(static_cast<uint16_t>(Port), 2));
}
UINT32 IoRead32(UINTN Port) { return sim::Platform::Current().Io().Read(static_cast<uint16_t>(Port), 4); }
UINT8 IoWrite8(UINTN Port, UINT8 Value) {
  sim::Platform::Current().Io().Write(static_cast<uint16_t>(Port), 1, Value);
  return Value;
}
UINT16 IoWrite16(UINTN Port, UINT16 Value) {
  sim::Platform::Current().Io().Write(static_cast<uint16_t>(Port), 2, Value);
  return Value;
}
UINT32 IoWrite32(UINTN Port, UINT32 Value) {
  sim::Platform::Current().Io().Write(static_cast<uint16_t>(Port), 4, Value);
  return Value;
}
UINT64 AsmReadTsc() { return sim::Platform::Current().Clock().ReadTsc(); }
