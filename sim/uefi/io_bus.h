// The I/O port bus behind IoRead8..IoWrite32 of the host build. Devices
// register handlers for port ranges; a read nobody serves answers all ones,
// a write nobody serves is dropped. Every access can be logged.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t width;  // bytes: 1, 2 or 4
  uint32_t value; // written, or answered
};

struct PortHandler {
  // width in bytes; the answer is cut to the width.
  std::function<uint32_t(uint16_t port, uint8_t width)> read;
  std::function<void(uint16_t port, uint8_t width, uint32_t value)> write;
};

class IoBus {
 public:
  // Serves ports [first, first + count). A later registration covering the
  // same port wins.
  void Register(uint16_t first, uint32_t count, PortHandler handler);

  uint32_t Read(uint16_t port, uint8_t width);
  void Write(uint16_t port, uint8_t width, uint32_t value);

  void SetLogging(bool on) { logging_ = on; }
  const std::vector<PortAccess> &Log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  struct Range {
    uint16_t first;
    uint32_t count;
    PortHandler handler;
  };
  const Range *Find(uint16_t port) const;

  std::vector<Range> ranges_;
  std::vector<PortAccess> log_;
  bool logging_ = true;
};

}  // namespace sim
