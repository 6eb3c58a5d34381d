// What the simulated EC and its host saw, decoded: one event per command,
// mailbox read, port request, whole-second sleep and shell command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace sim_ec {

enum class EcOp {
  kPortAccess,     // a = first port, b = count (granted or not: see `granted`)
  kEcRead,         // ACPI 80h: a = address, b = value answered
  kEcWrite,        // ACPI 81h: a = address, b = value
  kRamRead,        // mailbox: a = EC RAM address, b = value
  kProjectName,    // 92h
  kVersion,        // 93h
  kEnterFlash,     // DEh DCh
  kPartId,         // 04h
  kErase,          // 05h: a = block, b = page
  kWrite,          // 02h: a = block, b = data bytes received
  kRead,           // 03h: a = block
  kEndFlashAndRun, // FEh
  kQuitFlash,      // F9h
  kIgnored,        // a flash-mode command outside flash mode: a = opcode
  kUnknown,        // a = opcode
  kStrayData,      // a data byte nothing waited for: a = value
  kLostWrite,      // a byte written after the EC stopped answering: a = port, b = value
  kSleep,          // a = seconds
  kShell,          // text = command
};

struct EcEvent {
  explicit EcEvent(EcOp op_, uint32_t a_ = 0, uint32_t b_ = 0, uint16_t port_ = 0)
      : op(op_), a(a_), b(b_), port(port_) {}

  EcOp op;
  uint32_t a = 0;
  uint32_t b = 0;
  uint16_t port = 0;  // command port that carried it (0 for host events)
  bool granted = true;
  std::string text;
};

std::string Describe(const EcEvent& event);
std::ostream& operator<<(std::ostream& os, const EcEvent& event);

class EventLog {
 public:
  size_t Add(EcEvent event) {
    events_.push_back(std::move(event));
    return events_.size() - 1;
  }
  EcEvent& at(size_t i) { return events_.at(i); }
  const std::vector<EcEvent>& events() const { return events_; }
  std::vector<EcEvent> Only(EcOp op) const;
  size_t Count(EcOp op) const { return Only(op).size(); }
  void Clear() { events_.clear(); }

 private:
  std::vector<EcEvent> events_;
};

}  // namespace sim_ec
