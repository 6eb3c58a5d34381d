/*
 * Runs a scenario once without faults, plus once more along its fallback route when it has one,
 * and records the firmware calls the clean run made. From those calls it builds a matrix of rows,
 * each pairing one kept call with one fault class. Every row reruns the scenario on a fresh Laptop
 * with that fault injected. RunOnce writes its findings as line-coded text (R result, N copy fault
 * not reached, K completion, M held memory, P problems, C calls), and Parse turns that text back
 * into an Outcome, so the same path serves rows run in this process or in child processes. A row
 * survives when its fault is retried away or listed as ignored. It is checked against the clean
 * run for its result, its completion, flash bytes changed outside written blocks, and memory still
 * held.
 */
#include "reliability/fault_matrix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "control/options/retry_options.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_retry_policy.h"
#include "reliability/child_runs.h"
#include "sim/firmware/flash_geometry.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/zenti_status.h"

namespace reliability_test {
namespace {

// At most six rows run as child processes at once.
constexpr size_t kParallelRuns = 6;
constexpr size_t kConsoleTail = 600;

// Hex2(0x15) gives "15h", with at least two hex digits.
std::string Hex2(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

// What the driver holds after EndProgram beyond what it held before the run.
struct Held {
  // Each field is a difference from before the run: pages not counting the channel buffers, pool
  // blocks and pool bytes.
  uint64_t pages = 0;
  uint64_t poolBlocks = 0;
  uint64_t poolBytes = 0;
};

// The channel's page buffers, which the driver keeps for its load when the
// firmware names no reserved memory.
uint64_t ChannelPages() {
  // Counts only buffers that are valid and have an allocated address.
  uint64_t pages = 0;
  for (uint8_t which : {SMI_BUFFER_1, SMI_BUFFER_2, SMI_CAPSULE_BUFFER}) {
    const SmiPhysicalBuffer *buffer = GetSmiPhysicalBuffer(which);
    if (buffer != nullptr && buffer->Valid && buffer->AllocatedAddress != 0) pages += buffer->Pages;
  }
  return pages;
}

// Only these two classes make a call fail once with a status that a retry rule can absorb.
bool IsOnce(sim::FaultClass kind) {
  return kind == sim::FaultClass::NotSupported || kind == sim::FaultClass::OtherStatus;
}

// A single failure the function's retry rule tries again (the driver's own
// table), with the tries the run's settings give.
bool RetriedAway(const MatrixRow &row) {
  if (!IsOnce(row.kind)) return false;
  const ZentiRetryRule rule = ZentiRetryRuleOf(row.call.function);
  // One try for rules marked ZentiTries::One; otherwise the attempt count of the run's settings.
  // Fewer than two tries means no retry at all.
  const uint32_t tries = rule.Tries == ZentiTries::One ? 1 : GetSmiAttemptCount();
  if (tries < 2) return false;
  // NotSupported injects the firmware's not-supported status; OtherStatus injects the simulator's
  // injected failure status.
  const uint8_t status =
      row.kind == sim::FaultClass::NotSupported ? sim::zenti_status::kNotSupported : sim::kInjectedFailureStatus;
  switch (rule.RetryOn) {
    case ZentiRetryOn::NotSupported: return status == sim::zenti_status::kNotSupported;
    // Any failure is retried unless it is the status the rule ends on.
    case ZentiRetryOn::AnyFailure: return status != rule.EndsOn;
    case ZentiRetryOn::Nothing: return false;
  }
  return false;
}

// Returns the first entry that matches the row. A missing occurrence matches every occurrence, and
// an empty class list matches every class.
const IgnoredFailure *FindIgnored(const MatrixRow &row, std::span<const IgnoredFailure> ignored) {
  for (const IgnoredFailure &entry : ignored) {
    if (entry.function != row.call.function) continue;
    if (entry.occurrence && *entry.occurrence != row.call.occurrence) continue;
    if (!entry.classes.empty() && std::find(entry.classes.begin(), entry.classes.end(), row.kind) == entry.classes.end())
      continue;
    return &entry;
  }
  return nullptr;
}

std::string ConsoleTail(Laptop &laptop) {
  const std::string text = laptop.frontEnd().ConsoleText();
  // Keeps the last 600 characters, with "..." before them when text was cut.
  return text.size() > kConsoleTail ? "..." + text.substr(text.size() - kConsoleTail) : text;
}

// The flash range a call the firmware answered asked to write: a block write
// (15h: EDI the address, ECX the size), or a PFAT block (42h: the block's
// header names where its data goes, +4 the address, +8 the size).
std::optional<std::pair<uint32_t, uint32_t>> WriteRange(const sim::ZentiCall &call) {
  // Only calls the firmware handled can have written anything.
  if (call.outcome != sim::CallOutcome::Handled) return std::nullopt;
  if (call.function == 0x15) return std::pair{call.in.edi, call.in.ecx};
  // The header must hold at least 12 bytes to have the address at +4 and the size at +8.
  if (call.function == 0x42 && call.Request().size() >= 12) {
    const std::vector<uint8_t> &block = call.Request();
    // Reads four bytes little-endian: 00 10 00 00 gives 0x1000.
    auto u32 = [&block](size_t at) {
      return uint32_t{block[at]} | uint32_t{block[at + 1]} << 8 | uint32_t{block[at + 2]} << 16 | uint32_t{block[at + 3]} << 24;
    };
    return std::pair{u32(4), u32(8)};
  }
  return std::nullopt;
}

// The flash bytes that changed outside the writes among the first `limit`
// calls: a description of the first few.
std::string ChangedOutsideWrites(Laptop &laptop, const Bytes &before, size_t limit) {
  const sim::FlashRom &flash = laptop.live().flash;
  const Bytes after = sim::FlashImage(flash);
  std::vector<bool> allowed(after.size(), false);
  const std::vector<sim::ZentiCall> &calls = laptop.handler().Calls();
  for (size_t i = 0; i < calls.size() && i < limit; ++i) {
    const std::optional<std::pair<uint32_t, uint32_t>> range = WriteRange(calls[i]);
    if (!range) continue;
    const auto [address, size] = *range;
    // A write erases every block it touches whole.
    const std::optional<sim::FlashBlock> first = sim::FlashBlockAt(flash, address);
    // A size of 0 counts as 1, so the last block is then the block holding the address itself.
    const std::optional<sim::FlashBlock> last = sim::FlashBlockAt(flash, address + std::max(size, 1u) - 1);
    if (!first || !last) continue;
    // Offsets are taken from the flash base. start is inclusive, end is exclusive, and both are
    // widened to 64 bits before the sums.
    const uint64_t start = first->address - uint64_t{flash.Base()};
    const uint64_t end = uint64_t{last->address} + last->size - flash.Base();
    // Clipped to the image size, so a block reaching past the image marks nothing beyond it.
    for (uint64_t at = start; at < end && at < allowed.size(); ++at) allowed[at] = true;
  }
  size_t changed = 0;
  std::string first;
  // Compares only up to the shorter of the two images, and counts every changed byte outside the
  // allowed ranges.
  for (size_t at = 0; at < after.size() && at < before.size(); ++at) {
    if (after[at] == before[at] || allowed[at]) continue;
    // The address reported is absolute (base plus offset) and belongs to the first changed byte
    // only.
    if (changed++ == 0) first = Hex2(flash.Base() + static_cast<uint32_t>(at));
  }
  return changed == 0 ? "" : std::to_string(changed) + " flash bytes changed outside the blocks written, first at " + first;
}

// One run of the scenario on a laptop of its own: the fault of the row when
// given. Lines out: "R 0|1" the result, "C ..." the calls (clean run), "P ..."
// a broken rule, "N" when the injected copy fault never came.
Held Larger(const Held &a, const Held &b) {
  return {std::max(a.pages, b.pages), std::max(a.poolBlocks, b.poolBlocks), std::max(a.poolBytes, b.poolBytes)};
}

// The completion EndProgram sent last: action and status.
using Completion = std::optional<std::pair<unsigned, unsigned>>;

// Example: "action 00h, status 00h", or "none" when no completion was sent.
std::string Describe(const Completion &completion) {
  return completion ? "action " + Hex2(completion->first) + ", status " + Hex2(completion->second) : "none";
}

// The clean runs' results: the scenario's, and its fallback route's.
struct CleanRuns {
  // The clean runs themselves get a default CleanRuns, since there is nothing to compare them with
  // yet.
  bool result = true;
  Held held;
  Held fallbackHeld;
  Completion completion;
  Completion fallbackCompletion;
};

// Laptop lives in the inner block, so the simulated laptop is destroyed before the text is
// returned.
std::string RunOnce(const Scenario &scenario, const MatrixRow *row, std::span<const IgnoredFailure> ignored,
                    const CleanRuns &clean) {
  std::ostringstream out;
  {
    Laptop laptop;
    // Eight space keys are queued up front for any key wait the run meets.
    for (int i = 0; i < 8; ++i) laptop.frontEnd().Keys().PushChar(u' ');  // a failed run may wait for a key
    scenario.prepare(laptop);
    laptop.Start();
    // The fault goes in after Start, and before the flash snapshot and the memory baseline are
    // taken.
    if (row != nullptr)
      sim::InjectFault(laptop.handler(), {row->call.function, row->call.occurrence, row->call.index, row->kind});
    const Bytes before = sim::FlashImage(laptop.live().flash);
    sim::Arena &memory = laptop.platform().Memory();
    // std::min clamps the subtraction, so pages in use below the channel pages give 0 rather than
    // wrapping.
    auto ownPages = [&memory] { return memory.PagesInUse() - std::min<uint64_t>(memory.PagesInUse(), ChannelPages()); };
    const Held heldBefore{ownPages(), memory.PoolBlocksInUse(), memory.PoolBytesInUse()};

    const bool result = scenario.run(laptop);
    out << "R " << (result ? 1 : 0) << "\n";
    // FAULT_MATRIX_CONSOLE=1 with --gtest_filter and a row filter below shows
    // a row's whole console on standard error.
    if (row != nullptr && std::getenv("FAULT_MATRIX_CONSOLE") != nullptr)
      std::fprintf(stderr, "==== %s\n%s\n", Describe(*row).c_str(), laptop.frontEnd().ConsoleText().c_str());
    // A FailedCopy row whose copy never happened reports only "N" and skips every other check.
    if (row != nullptr && row->kind == sim::FaultClass::FailedCopy && !laptop.handler().CopyFaultFired()) {
      out << "N\n";
      return out.str();
    }

    // A clean run survives by definition. A retry is checked before the ignored table, so a
    // retried row never reaches it.
    bool survives = row == nullptr;
    std::string why = "clean run";
    Held cleanHeld = clean.held;
    std::vector<Completion> cleanCompletions = {clean.completion};
    if (row != nullptr && RetriedAway(*row)) {
      survives = true;
      why = "retried";
    } else if (const IgnoredFailure *entry = row != nullptr ? FindIgnored(*row, ignored) : nullptr) {
      survives = true;
      why = std::string("ignored: ") + entry->reason;
      // With a fallback, the row may end like either clean route: both completions are accepted,
      // and the larger memory is allowed.
      if (entry->fallback) {
        cleanHeld = Larger(clean.held, clean.fallbackHeld);
        cleanCompletions.push_back(clean.fallbackCompletion);
      }
    }
    const bool cleanResult = clean.result;
    std::vector<std::string> problems = laptop.Problems();
    if (survives && result != cleanResult)
      problems.push_back(std::string("the run returned ") + (result ? "TRUE" : "FALSE") + " where it survives (" + why + ")");
    if (!survives && result) problems.push_back("the run returned TRUE after the failure");
    // A failed run must not have sent completion status 1 or 2 at any point.
    if (!result)
      for (const sim::CompletionRequest &completion : laptop.live().completions)
        if (completion.status == 1 || completion.status == 2)
          problems.push_back("EndProgram sent completion status " + Hex2(completion.status) + " after a failed run");
    // The completion: after a failure every run sends Return To OS, AP
    // Terminated, but one whose channel never opened (83h refused: another
    // tool holds the reserved memory) raises no SMI after it and sends none;
    // a run that survives sends what its clean run sent (unless the fault hit
    // the completion call itself).
    const std::vector<sim::CompletionRequest> &sent = laptop.live().completions;
    const Completion completion =
        sent.empty() ? Completion{} : Completion{{unsigned{sent.back().action}, unsigned{sent.back().status}}};
    if (row == nullptr) {
      if (completion) out << "K " << completion->first << " " << completion->second << "\n";
    } else if (row->call.function != 0x16) {
      // A row failing 83h expects no completion. Any other failing row expects action 0, status 0.
      const Completion failed = row->call.function == 0x83 ? Completion{} : Completion{{0u, 0u}};
      const std::vector<Completion> expected = survives ? cleanCompletions : std::vector<Completion>{failed};
      if (std::find(expected.begin(), expected.end(), completion) == expected.end())
        problems.push_back("EndProgram sent the completion " + Describe(completion) + ", where " +
                           Describe(expected.front()) + " belongs");
    }
    // A run that did not survive may only have written through calls before the faulted call's
    // index. A run that survived may have written through all of its calls.
    const size_t limit = survives ? SIZE_MAX : row->call.index;
    if (std::string changed = ChangedOutsideWrites(laptop, before, limit); !changed.empty()) problems.push_back(changed);
    const Held held{ownPages() - heldBefore.pages, memory.PoolBlocksInUse() - heldBefore.poolBlocks,
                    memory.PoolBytesInUse() - heldBefore.poolBytes};
    // The clean run reports what it holds. A row may hold no more, field by field, than its clean
    // run.
    if (row == nullptr) {
      out << "M " << held.pages << " " << held.poolBlocks << " " << held.poolBytes << "\n";
    } else if (held.pages > cleanHeld.pages || held.poolBlocks > cleanHeld.poolBlocks ||
               held.poolBytes > cleanHeld.poolBytes) {
      problems.push_back("after EndProgram the driver holds " + std::to_string(held.pages) + " pages and " +
                         std::to_string(held.poolBlocks) + " pool blocks (" + std::to_string(held.poolBytes) +
                         " bytes) more than before the run; the clean run kept " + std::to_string(cleanHeld.pages) +
                         " pages and " + std::to_string(cleanHeld.poolBlocks) + " blocks (" +
                         std::to_string(cleanHeld.poolBytes) + " bytes)");
    }
    // Whatever the run kept for the driver's load goes with the driver.
    if (const EFI_STATUS unloaded = laptop.Unload(); unloaded != EFI_SUCCESS)
      problems.push_back("the driver's unload answered " + std::to_string(unloaded));
    else if (laptop.PagesLeftBehind() != 0 || laptop.PoolBlocksLeftBehind() != 0)
      problems.push_back("after the driver's unload " + std::to_string(laptop.PagesLeftBehind()) + " pages and " +
                         std::to_string(laptop.PoolBlocksLeftBehind()) + " pool blocks are still allocated");
    if (!problems.empty()) problems.push_back("console: " + ConsoleTail(laptop));
    for (std::string problem : problems) {
      // Newlines, carriage returns and \x1f become spaces, so every problem stays on the one P
      // line and \x1f only ever separates problems.
      for (char &c : problem)
        if (c == '\n' || c == '\r' || c == '\x1f') c = ' ';
      // The line reads "P a\x1fP b\x1f". Parse splits it on \x1f and drops each piece's first two
      // characters.
      out << "P " << problem << "\x1f";
    }
    out << "\n";

    // Only the clean run lists its calls. Each C line holds the function, ECX for 1Fh (else 0),
    // the index among all calls, the occurrence per function, and whether the call had a request
    // and an answer.
    if (row == nullptr) {
      std::map<uint8_t, size_t> seen;
      const std::vector<sim::ZentiCall> &calls = laptop.handler().Calls();
      for (size_t i = 0; i < calls.size(); ++i) {
        const sim::ZentiCall &call = calls[i];
        // Calls that were not taken are skipped, yet the index i still counts them, so indices
        // stay positions in the full call list.
        if (!call.Taken()) continue;
        out << "C " << unsigned{call.function} << " " << (call.function == 0x1F ? call.in.ecx : 0u) << " " << i << " "
            << seen[call.function]++ << " " << !call.reads.empty() << " " << !call.writes.empty() << "\n";
      }
    }
  }
  return out.str();
}

// Rebuilt by Parse from RunOnce's text. Only the fields a line sets change from their defaults.
struct Outcome {
  bool result = false;
  Completion completion;
  bool copyNotReached = false;
  std::vector<std::string> problems;
  std::vector<RecordedCall> calls;
  Held held;
};

Outcome Parse(const ChildResult &child) {
  Outcome outcome;
  // A crashed child or one with a nonzero exit gives a single problem and a FALSE result.
  if (!child.exited || child.code != 0) {
    outcome.problems.push_back("the run crashed (" + std::string(child.exited ? "exit " : "signal ") +
                               std::to_string(child.code) + "); its standard error says why");
    return outcome;
  }
  std::istringstream in(child.output);
  std::string line;
  while (std::getline(in, line)) {
    // "R 1" is TRUE; anything else after "R " is FALSE.
    if (line.rfind("R ", 0) == 0) outcome.result = line[2] == '1';
    if (line == "N") outcome.copyNotReached = true;
    if (line.rfind("K ", 0) == 0) {
      std::istringstream fields(line.substr(2));
      unsigned action = 0, status = 0;
      fields >> action >> status;
      outcome.completion = {{action, status}};
    }
    if (line.rfind("M ", 0) == 0) {
      std::istringstream fields(line.substr(2));
      fields >> outcome.held.pages >> outcome.held.poolBlocks >> outcome.held.poolBytes;
    }
    if (line.rfind("P ", 0) == 0) {
      std::istringstream problems(line);
      std::string problem;
      // Pieces of two characters or fewer, such as the empty piece after the last separator, are
      // dropped.
      while (std::getline(problems, problem, '\x1f'))
        if (problem.size() > 2) outcome.problems.push_back(problem.substr(2));
    }
    if (line.rfind("C ", 0) == 0) {
      std::istringstream fields(line.substr(2));
      unsigned function = 0, request = 0, answer = 0;
      RecordedCall call{};
      fields >> function >> call.hookPoint >> call.index >> call.occurrence >> request >> answer;
      call.function = static_cast<uint8_t>(function);
      call.request = request != 0;
      call.answer = answer != 0;
      outcome.calls.push_back(call);
    }
  }
  return outcome;
}

// The two functions whose long stretches of calls are thinned out by GenerateRows.
bool IsBlockAccess(uint8_t function) { return function == 0x14 || function == 0x15; }

}  // namespace

// Example: index 12, function 0x15, occurrence 0 gives "call 12 15h #1 x" followed by the class
// name. The occurrence is shown counting from 1.
std::string Describe(const MatrixRow &row) {
  std::string text = "call " + std::to_string(row.call.index) + " " + Hex2(row.call.function);
  if (row.call.function == 0x1F) text += "(" + Hex2(row.call.hookPoint) + ")";
  text += " #" + std::to_string(row.call.occurrence + 1) + " x " + sim::FaultClassName(row.kind);
  return text;
}

std::vector<MatrixRow> GenerateRows(const std::vector<RecordedCall> &calls) {
  // Which calls of a block stretch stay: per function its first, middle and last.
  std::vector<bool> keep(calls.size(), true);
  // Each run of consecutive 14h and 15h calls is one stretch. Calls outside a stretch are always
  // kept.
  for (size_t start = 0; start < calls.size();) {
    size_t end = start;
    while (end < calls.size() && IsBlockAccess(calls[end].function)) ++end;
    if (end == start) {
      ++start;
      continue;
    }
    for (uint8_t function : {uint8_t{0x14}, uint8_t{0x15}}) {
      std::vector<size_t> at;
      for (size_t i = start; i < end; ++i)
        if (calls[i].function == function) at.push_back(i);
      // Keeps positions 0, size/2 and the last. Five 15h calls in a stretch keep their first,
      // third and fifth.
      for (size_t i = 0; i < at.size(); ++i) keep[at[i]] = i == 0 || i == at.size() / 2 || i + 1 == at.size();
    }
    start = end;
  }
  std::vector<MatrixRow> rows;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!keep[i]) continue;
    for (sim::FaultClass kind : sim::kFaultClasses) {
      // A copy fault needs a call that sent a request, and a malformed or zeroed answer needs a
      // call that got an answer.
      if (kind == sim::FaultClass::FailedCopy && !calls[i].request) continue;
      if ((kind == sim::FaultClass::MalformedAnswer || kind == sim::FaultClass::ZeroedAnswer) && !calls[i].answer)
        continue;
      rows.push_back({calls[i], kind});
    }
  }
  return rows;
}

void RunFaultMatrix(const Scenario &scenario, std::span<const IgnoredFailure> ignored) {
  Scenario fallback = scenario;
  // The fallback scenario prepares like the base scenario first and then applies its fallback
  // preparation.
  fallback.prepare = [&scenario](Laptop &laptop) {
    scenario.prepare(laptop);
    scenario.prepareFallback(laptop);
  };
  // Two clean runs when a fallback exists, and both may run at the same time since parallel equals
  // count.
  const size_t cleanRuns = scenario.prepareFallback ? 2 : 1;
  Outcome clean, fallbackClean;
  RunRows(
      cleanRuns, cleanRuns,
      [&](size_t i) { return RunOnce(i == 0 ? scenario : fallback, nullptr, ignored, CleanRuns{}); },
      [&](size_t i, const ChildResult &child) { (i == 0 ? clean : fallbackClean) = Parse(child); },
      [&](size_t i) { return std::string(scenario.name) + (i == 0 ? ": clean run" : ": fallback clean run"); });
  // Any failing assertion here ends the test before a single row runs.
  ASSERT_TRUE(clean.problems.empty()) << scenario.name << " clean run: " << testing::PrintToString(clean.problems);
  ASSERT_TRUE(clean.result) << scenario.name << " clean run failed";
  ASSERT_FALSE(clean.calls.empty());
  if (scenario.prepareFallback) {
    ASSERT_TRUE(fallbackClean.problems.empty())
        << scenario.name << " fallback clean run: " << testing::PrintToString(fallbackClean.problems);
    ASSERT_TRUE(fallbackClean.result) << scenario.name << " fallback clean run failed";
  }
  // The rows are judged against these clean results. fallbackClean keeps its defaults when there
  // is no fallback.
  const CleanRuns cleanRun{clean.result, clean.held, fallbackClean.held, clean.completion, fallbackClean.completion};

  // The rows come from the calls the clean run recorded.
  std::vector<MatrixRow> rows = GenerateRows(clean.calls);
  // FAULT_MATRIX_ROWS=text keeps the rows whose description holds the text.
  if (const char *only = std::getenv("FAULT_MATRIX_ROWS"))
    std::erase_if(rows, [only](const MatrixRow &row) { return Describe(row).find(only) == std::string::npos; });
  size_t copyNotReached = 0;
  RunRows(
      rows.size(), kParallelRuns, [&](size_t i) { return RunOnce(scenario, &rows[i], ignored, cleanRun); },
      [&](size_t i, const ChildResult &child) {
        const Outcome outcome = Parse(child);
        if (outcome.copyNotReached) ++copyNotReached;
        SCOPED_TRACE(std::string(scenario.name) + ": " + Describe(rows[i]));
        for (const std::string &problem : outcome.problems) ADD_FAILURE() << problem;
      },
      [&](size_t i) { return std::string(scenario.name) + ": " + Describe(rows[i]); });
  // The summary counts the clean run's calls and the rows run, including rows whose copy fault was
  // never reached.
  std::printf("%s: %zu calls, %zu rows (%zu failed copies never reached); after EndProgram the clean run keeps "
              "%llu pages and %llu pool blocks (%llu bytes) for the driver's load\n",
              scenario.name, clean.calls.size(), rows.size(), copyNotReached,
              static_cast<unsigned long long>(clean.held.pages), static_cast<unsigned long long>(clean.held.poolBlocks),
              static_cast<unsigned long long>(clean.held.poolBytes));
}

}  // namespace reliability_test
