/*
 * Owns the event log and the EC and stands in for the host. Inb and Outb first check the
 * permission bitset that IoPerm fills, then reach the EC only on ports it decodes. Time is a
 * virtual microsecond counter.
 */
#include "sim_ec/ec_machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace sim_ec {

EcMachine::EcMachine(uint32_t flash_blocks) : ec_(log_, flash_blocks) {}

int EcMachine::IoPerm(uint32_t first, uint32_t count) {
  int error = refusal_;
  // A refusal wins over the range check; a range past port FFFFh, e.g. IoPerm(FFFFh, 2), gives
  // EINVAL. A count of 0 is granted and sets nothing.
  if (error == 0 && (first >= permitted_.size() || count > permitted_.size() - first)) error = EINVAL;
  EcEvent event(EcOp::kPortAccess, first, count);
  event.granted = error == 0;
  log_.Add(event);
  if (error != 0) return error;
  // Grants add up across calls and are never withdrawn.
  for (uint32_t port = first; port < first + count; ++port) permitted_.set(port);
  return 0;
}

void EcMachine::CheckPermission(uint16_t port, const char* access) const {
  if (permitted_.test(port)) return;
  std::fprintf(stderr, "simulated machine: %s of port %03Xh without ioperm permission\n", access, port);
  std::fflush(stderr);
  std::abort();
}

uint8_t EcMachine::Inb(uint16_t port) {
  CheckPermission(port, "inb");
  // Counts every inb, including those to undecoded ports.
  ++port_reads_;
  return ec_.Decodes(port) ? ec_.Read(port) : 0xFF;  // nothing there: the bus floats
}

void EcMachine::Outb(uint16_t port, uint8_t value) {
  CheckPermission(port, "outb");
  if (ec_.Decodes(port)) ec_.Write(port, value);
}

void EcMachine::Sleep(uint32_t seconds) {
  // Unlike Usleep, whole-second sleeps are logged as well as advancing the clock.
  clock_us_ += seconds * 1000000ull;
  log_.Add(EcEvent(EcOp::kSleep, seconds));
}

void EcMachine::System(const std::string& command) {
  // The command is only logged, never run.
  EcEvent event(EcOp::kShell);
  event.text = command;
  log_.Add(event);
}

}  // namespace sim_ec
