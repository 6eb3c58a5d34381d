/*
 * Implements Machine on the real hardware: each method is one direct call to the glibc port
 * functions or to the POSIX sleep and shell calls.
 */
#include "linux_machine.h"

#include <sys/io.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dravin64 {

int LinuxMachine::RequestPorts(uint16_t first, uint16_t count) {
  // ioperm sets errno only on failure, so errno is read only then.
  return ioperm(first, count, 1) == 0 ? 0 : errno;
}

uint8_t LinuxMachine::In(uint16_t port) { return inb(port); }

// outb takes the value first and the port second.
void LinuxMachine::Out(uint16_t port, uint8_t value) { outb(value, port); }

void LinuxMachine::SleepMicroseconds(uint32_t microseconds) { usleep(microseconds); }

void LinuxMachine::SleepSeconds(uint32_t seconds) { sleep(seconds); }

void LinuxMachine::RunShellCommand(const char* command) {
  // The shell's status is discarded.
  [[maybe_unused]] const int status = std::system(command);
}

}  // namespace dravin64
