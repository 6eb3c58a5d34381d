#include "driver_trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "input_files/input_files.h"

namespace simtool {

namespace {

// A -dbg log of a whole 128 MiB flash is some megabytes; the run's failure
// is traced at its end.
constexpr uint64_t kMaxLogBytes = 64ull << 20;

enum class TraceKind { None, Enter, Exit };

struct TraceLine {
  TraceKind kind = TraceKind::None;
  std::string_view function;
  std::optional<std::string_view> reason;
};

// "===> name", "<=== name" or "<=== name (reason)".
TraceLine ParseTraceLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  TraceLine parsed;
  if (line.starts_with("===> "))
    parsed.kind = TraceKind::Enter;
  else if (line.starts_with("<=== "))
    parsed.kind = TraceKind::Exit;
  else
    return parsed;
  line.remove_prefix(5);
  const size_t open = line.find(" (");
  if (parsed.kind == TraceKind::Exit && open != std::string_view::npos && line.ends_with(")")) {
    parsed.reason = line.substr(open + 2, line.size() - open - 3);
    line = line.substr(0, open);
  }
  parsed.function = line;
  return parsed;
}

std::vector<TraceLine> TraceLines(std::string_view log) {
  std::vector<TraceLine> lines;
  for (size_t start = 0; start < log.size();) {
    const size_t end = std::min(log.find('\n', start), log.size());
    const TraceLine line = ParseTraceLine(log.substr(start, end - start));
    if (line.kind != TraceKind::None) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A question ("IsNeedToCheckModelName", "HasEcRegion") answers with its
// reason; a "No" there is a probe's answer, not a failure.
bool IsQuestion(std::string_view function) {
  for (std::string_view prefix : {"Is", "Has"})
    if (function.size() > prefix.size() && function.starts_with(prefix) &&
        function[prefix.size()] >= 'A' && function[prefix.size()] <= 'Z')
      return true;
  return false;
}

uint64_t FileSize(const std::filesystem::path &file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

}  // namespace

LogMark MarkLog(const std::optional<std::filesystem::path> &file) {
  if (!file) return {};
  return {file, FileSize(*file)};
}

std::string AppendedLog(const LogMark &before, const std::optional<std::filesystem::path> &after) {
  // Only a regular file is read (a FIFO put there would block).
  if (!after || input_files::NotRegularFile(*after)) return {};
  const uint64_t size = FileSize(*after);
  // A log that shrank or is another file was written anew by the run.
  uint64_t from = before.file == after && size >= before.size ? before.size : 0;
  from = std::max(from, size > kMaxLogBytes ? size - kMaxLogBytes : 0);
  std::ifstream in(*after, std::ios::binary);
  if (!in.seekg(static_cast<std::streamoff>(from))) return {};
  std::string text(size - from, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::string LogWriteProblem(const std::filesystem::path &directory, const std::optional<std::filesystem::path> &file) {
  const std::filesystem::path &path = file ? *file : directory;
  if (file) {
    if (const std::optional<std::string> kind = input_files::NotRegularFile(*file)) return "its path " + *kind;
    // The volume opens a file without its owner's write bit for reading only.
    struct stat status {};
    if (stat(file->c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0) return "it is read-only";
  }
  if (access(path.c_str(), W_OK) == 0) return {};
  const std::string why = std::strerror(errno);
  return file ? "it cannot be written (" + why + ")" : "no file can be made in its folder (" + why + ")";
}

bool HoldsTrace(std::string_view log) { return !TraceLines(log).empty(); }

std::vector<TracedReason> FailureReasons(std::string_view log, std::string_view runFunction) {
  const std::vector<TraceLine> lines = TraceLines(log);
  auto isRunExit = [runFunction](const TraceLine &line) {
    return line.kind == TraceKind::Exit && line.function == runFunction;
  };
  const auto last = std::find_if(lines.rbegin(), lines.rend(), isRunExit);
  if (last == lines.rend()) return {};
  std::vector<TracedReason> outermostFirst;
  for (size_t call = static_cast<size_t>(lines.rend() - last) - 1;;) {
    if (lines[call].reason) outermostFirst.push_back({std::string(lines[call].function), std::string(*lines[call].reason)});
    // Back from the call's exit to its entry: the last call directly inside
    // it that exited with a reason. Depth counts the calls being passed over.
    std::optional<size_t> failed;
    for (size_t i = call, depth = 0; i-- > 0;) {
      if (lines[i].kind == TraceKind::Enter) {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && lines[i].reason && !IsQuestion(lines[i].function)) {
        failed = i;
        break;
      } else {
        ++depth;
      }
    }
    if (!failed) break;
    call = *failed;
  }
  return {outermostFirst.rbegin(), outermostFirst.rend()};
}

}  // namespace simtool
