// The driver's log file as trevok-sim reads it after a run: the part the run
// appended, and the reasons its trace gives for a failed run. The tool only
// reads the file; whether the driver logs is the driver's own setting (-dbg,
// -sdbg, or [Log_file] in its settings).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simtool {

// The file the driver logs to, in its current directory.
inline constexpr const char *kDriverLogFile = "KESTRO-Secure.Log";

// Where the log stood before the run, so that only the run's own lines are
// read after it (the driver appends to a log an earlier run left).
struct LogMark {
  std::optional<std::filesystem::path> file;  // none: there was no log yet
  uint64_t size = 0;
};
LogMark MarkLog(const std::optional<std::filesystem::path> &file);

// The text the run appended to the log (empty when there is no log); of a
// very long log only the last part, where the run's end is.
std::string AppendedLog(const LogMark &before, const std::optional<std::filesystem::path> &after);

// Why the driver cannot write its log at file (none: there is no such file)
// in directory, as far as the tool can tell: something else in its place, a
// read-only file, a folder where no file can be made. Empty when nothing it
// can name is in the way.
std::string LogWriteProblem(const std::filesystem::path &directory, const std::optional<std::filesystem::path> &file);

// Whether the text holds the driver's entry and exit trace.
bool HoldsTrace(std::string_view log);

// One traced exit with a reason: "<=== function (reason)".
struct TracedReason {
  std::string function;
  std::string reason;
  bool operator==(const TracedReason &) const = default;
};

// The reasons traced along the chain of calls that failed, innermost first:
// from the last exit of runFunction, the last call inside it that exited
// with a reason, then the last such call inside that one, and so on. Calls
// that exited without a reason are passed over whole, so a refusal traced
// inside a step that went on is not taken for the failure; so are questions
// (IsNeedToCheck...: their reason is their answer), and anything after
// runFunction returned (EndProgram). A log switched on in the middle
// of a run has exits without their entries: they close calls begun before
// it. Empty when the trace holds no exit of runFunction or no reason.
std::vector<TracedReason> FailureReasons(std::string_view log, std::string_view runFunction);

}  // namespace simtool
