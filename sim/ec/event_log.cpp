/*
 * Turns events into short text for test output. Describe picks a format for each op, and
 * operator<< appends the carrying port. EventLog::Only filters the log by op.
 */
#include "sim_ec/event_log.h"

#include <cstdio>

namespace sim_ec {
namespace {

// At least two uppercase hex digits plus "h": 5 gives "05h", 2002h gives "2002h".
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%02Xh", v);
  return text;
}

}  // namespace

std::string Describe(const EcEvent& e) {
  switch (e.op) {
    case EcOp::kPortAccess:
      // A refused IoPerm(62h, 1) reads "ioperm 62h+1 refused".
      return "ioperm " + Hex(e.a) + "+" + std::to_string(e.b) + (e.granted ? "" : " refused");
    case EcOp::kEcRead: return "ec-read " + Hex(e.a) + "=" + Hex(e.b);
    case EcOp::kEcWrite: return "ec-write " + Hex(e.a) + "=" + Hex(e.b);
    case EcOp::kRamRead: return "ram-read " + Hex(e.a) + "=" + Hex(e.b);
    case EcOp::kProjectName: return "project-name";
    case EcOp::kVersion: return "version";
    case EcOp::kEnterFlash: return "enter-flash";
    case EcOp::kPartId: return "part-id";
    // Block and page numbers are decimal, e.g. "erase 1/4".
    case EcOp::kErase: return "erase " + std::to_string(e.a) + "/" + std::to_string(e.b);
    case EcOp::kWrite: return "write " + std::to_string(e.a) + " (" + std::to_string(e.b) + " bytes)";
    case EcOp::kRead: return "read " + std::to_string(e.a);
    case EcOp::kEndFlashAndRun: return "end-flash-run";
    case EcOp::kQuitFlash: return "quit-flash";
    case EcOp::kIgnored: return "ignored " + Hex(e.a);
    case EcOp::kUnknown: return "unknown " + Hex(e.a);
    case EcOp::kStrayData: return "stray-data " + Hex(e.a);
    case EcOp::kLostWrite: return "lost-write " + Hex(e.a) + "=" + Hex(e.b);
    case EcOp::kSleep: return "sleep " + std::to_string(e.a);
    case EcOp::kShell: return "shell " + e.text;
  }
  // Reached only for a value outside the listed ops.
  return "?";
}

std::ostream& operator<<(std::ostream& os, const EcEvent& event) {
  os << Describe(event);
  // Port 0 marks host events, which get no suffix; an ACPI read of 10h answering 01h prints
  // "ec-read 10h=01h @66h".
  if (event.port != 0) os << " @" << Hex(event.port);
  return os;
}

std::vector<EcEvent> EventLog::Only(EcOp op) const {
  // Copies the matches in log order; Count builds this same vector just to size it.
  std::vector<EcEvent> found;
  for (const EcEvent& e : events_)
    if (e.op == op) found.push_back(e);
  return found;
}

}  // namespace sim_ec
