// The Linux machine around the simulated EC, as a program sees it through
// ioperm, inb, outb, usleep, sleep and system. A port used without the
// permission the program obtained ends the process (on real hardware the
// access would fault), so a test that lets that happen fails.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "sim_ec/ec_device.h"
#include "sim_ec/event_log.h"

namespace sim_ec {

class EcMachine {
 public:
  explicit EcMachine(uint32_t flash_blocks = 4);
  EcMachine(const EcMachine&) = delete;
  EcMachine& operator=(const EcMachine&) = delete;

  EcDevice& ec() { return ec_; }
  EventLog& log() { return log_; }

  // ioperm(first, count, 1): 0 or the errno value of a refusal.
  int IoPerm(uint32_t first, uint32_t count);
  uint8_t Inb(uint16_t port);
  void Outb(uint16_t port, uint8_t value);
  void Usleep(uint32_t microseconds) { clock_us_ += microseconds; }
  void Sleep(uint32_t seconds);
  void System(const std::string& command);

  // Every later ioperm is refused with `error` (EPERM: not root).
  void RefusePortAccess(int error) { refusal_ = error; }
  bool Permitted(uint16_t port) const { return permitted_.test(port); }
  uint64_t clock_us() const { return clock_us_; }
  uint64_t port_reads() const { return port_reads_; }

 private:
  void CheckPermission(uint16_t port, const char* access) const;

  EventLog log_;
  EcDevice ec_;
  std::bitset<0x10000> permitted_;
  int refusal_ = 0;
  uint64_t clock_us_ = 0;
  uint64_t port_reads_ = 0;
};

}  // namespace sim_ec
