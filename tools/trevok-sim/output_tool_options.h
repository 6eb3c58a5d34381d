// The command line of the tools that write one file (trevok-pack,
// trevok-sample-rom): options from a table, in any order around one OUTPUT.
// The whole line is checked before any option is applied, so a misspelt word
// is refused before a file is read, and nothing is written unless the line
// was right. OUTPUT is never one of the files the options read: a run must
// not destroy its own input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input_files/output_file.h"

namespace simtool {

// what() is the message after "TOOL: ".
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which part of an option's value names a file the option reads.
enum class ReadsFile {
  none,
  wholeValue,    // "--ini FILE"
  afterTheName,  // "--image NAME=FILE"
};

struct OutputToolOption {
  std::string_view name;   // "--image"
  std::string_view value;  // what it takes, as the usage names it ("NAME=FILE"); empty: no value
  std::string help;        // broken to fit 80 columns; a '\n' starts a new line
  // Takes the value; throws (CommandLineError or a file error) for a bad one.
  std::function<void(const std::string &value)> apply;
  ReadsFile reads = ReadsFile::none;
};

struct OutputToolRequest {
  bool help = false;                     // -h or --help: print the usage, nothing else
  std::string output;                    // set unless help
  input_files::CheckedOutput checked{};  // what the check found OUTPUT to be
};

// -h or --help given as an option asks for the usage, whatever else the line
// holds. Otherwise an unknown option (a word that begins with '-' and names
// no row, shown as typed), a missing value, no OUTPUT or a second one throws
// CommandLineError; then each option is applied in the order given. A value
// follows its option as the next word or after '=' ("--ini=FILE"); "--" ends
// the options, for an OUTPUT that begins with '-'. A value that is itself one
// of the table's words ("--ini --image ...") counts as missing. An OUTPUT that
// could not be replaced (input_files::CheckOutputFile: not a regular file, not
// writable, or in a folder that is not), or that is a file an option reads
// (RefuseOutputThatIsInput), is refused before any option is applied.
OutputToolRequest ParseOutputToolLine(const std::vector<OutputToolOption> &options,
                                      const std::vector<std::string> &arguments);

// Throws CommandLineError "OUTPUT: is also the input of WHAT; give another
// OUTPUT" when the input is the file the check found OUTPUT to be
// (input_files::CheckedOutput: by path, symbolic link or hard link).
void RefuseOutputThatIsInput(const OutputToolRequest &request, const std::filesystem::path &input,
                             const std::string &what);

// head, then a line per option and one for -h, --help, then tail.
std::string OutputToolUsage(std::string_view head, const std::vector<OutputToolOption> &options, std::string_view tail);

// Replaces the file whole (input_files::ReplaceWholeFile: a failed write
// leaves it as it was). Throws std::runtime_error "PATH: cannot be written
// (reason)".
void WriteOutputFile(const std::string &path, const std::vector<uint8_t> &bytes);

}  // namespace simtool
