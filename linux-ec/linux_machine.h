// The real machine: port access through ioperm, inb and outb, real sleeps and
// the system shell. Linked into the dravin64 executable only.
#pragma once

#include "dravin64/machine.h"

namespace dravin64 {

class LinuxMachine final : public Machine {
 public:
  int RequestPorts(uint16_t first, uint16_t count) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  void SleepMicroseconds(uint32_t microseconds) override;
  void SleepSeconds(uint32_t seconds) override;
  void RunShellCommand(const char* command) override;
};

}  // namespace dravin64
