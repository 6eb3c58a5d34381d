// The machine dravin64 runs on: I/O ports, port permission, sleeps and the
// shell. The real implementation (ioperm, inb, outb, usleep, sleep, system) is
// linked into the dravin64 executable only; tests use a simulated EC.
#pragma once

#include <cstdint>

namespace dravin64 {

class Machine {
 public:
  virtual ~Machine() = default;

  // Asks for access to `count` ports from `first` (ioperm). Returns 0, or the
  // errno value of the refusal.
  virtual int RequestPorts(uint16_t first, uint16_t count) = 0;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  virtual void SleepMicroseconds(uint32_t microseconds) = 0;
  virtual void SleepSeconds(uint32_t seconds) = 0;
  // Runs a shell command (system); its result is of no interest to the program.
  virtual void RunShellCommand(const char* command) = 0;
};

}  // namespace dravin64
