// The fault matrix of one scenario: its clean run is recorded once (every
// ZENTI call in order), then for each call and each failure class the run is
// made again with that fault injected, on a fresh laptop with the driver loaded
// afresh (child_runs.h says where the rows run). Each row checks what a flash
// tool must hold whatever fails:
// - the run's result is FALSE, unless the failure is one the run is known to
//   survive (a single failure its retry rule tries again, or a row of the
//   scenario's table of ignored failures), when it is the clean run's result;
// - after a FALSE result the completion sent by EndProgram is no success
//   (neither Flash Entire nor Flash Partial), and the last one is Return To
//   OS, AP Terminated (none when the channel never opened); a run that
//   survives sends the completion of its clean run (or of its fallback's);
// - the flash outside the blocks written before the fault (every block the
//   run wrote, when the run survives the fault) is as it was;
// - after EndProgram the driver holds no more pages, pool blocks or pool
//   bytes than the clean run keeps for the rest of the driver's load (its
//   work buffer, the image read, the settings texts: released at unload),
//   the channel's page buffers aside; a row the run survives through its
//   fallback route may keep what the clean run of that route keeps;
// - after the driver's unload nothing of its memory is left: no page and no
//   pool block beyond what the platform held before the load;
// - nothing crashed and the platform reported no misuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reliability/laptop.h"
#include "sim/firmware/fault_injection.h"

namespace reliability_test {

struct Scenario {
  const char *name;
  std::function<void(Laptop &)> prepare;  // the board, files and slots, before Start
  std::function<bool(Laptop &)> run;      // the front end's calls, EndProgram included
  // The same update on a board where the run takes its fallback route (a
  // legacy platform, say); its clean run bounds the memory of the rows that
  // survive through that route. Empty: no fallback.
  std::function<void(Laptop &)> prepareFallback = {};
};

// A failure the run goes on after, as its code documents.
struct IgnoredFailure {
  uint8_t function;
  std::vector<sim::FaultClass> classes;  // empty: every class
  const char *reason;
  std::optional<size_t> occurrence = std::nullopt;  // only this call of the function (0: the first)
  bool fallback = false;  // the run goes on through the scenario's fallback route
};

// One call of the clean run.
struct RecordedCall {
  uint8_t function;
  uint32_t hookPoint;  // ECX of a 1Fh call
  size_t index;        // among all calls the firmware saw
  size_t occurrence;   // among the taken calls of its function
  bool request;        // the firmware read a record the driver copied into a buffer
  bool answer;         // the firmware wrote an answer record
};

struct MatrixRow {
  RecordedCall call;
  sim::FaultClass kind;
};

std::string Describe(const MatrixRow &row);

// The rows of a clean run: every taken call x every class that applies to it
// (a failed copy where a record was copied, a spoilt answer where one was
// written). In a stretch of block reads and writes (14h, 15h) only the first,
// the middle and the last call of each function are taken.
std::vector<MatrixRow> GenerateRows(const std::vector<RecordedCall> &calls);

// Records the clean run, checks it, runs every row and reports each row that
// breaks a rule with its description.
void RunFaultMatrix(const Scenario &scenario, std::span<const IgnoredFailure> ignored);

}  // namespace reliability_test
