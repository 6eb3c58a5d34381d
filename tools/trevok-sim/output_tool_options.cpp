/*
 * Parses the command line of a tool that writes one OUTPUT file, using the caller's table of
 * options. Each option has a value placeholder, help text, an apply action and a note of which
 * file it reads. Parsing first gathers the options and the one OUTPUT, then checks that OUTPUT can
 * be written, then refuses any input that OUTPUT would replace, and only then applies the options,
 * so a refused line applies none. The same table yields the usage text.
 */
#include "output_tool_options.h"

#include <algorithm>
#include <optional>

#include "input_files/input_files.h"
#include "input_files/output_file.h"
#include "usage_lines.h"

namespace simtool {

namespace {

bool IsHelp(std::string_view word) { return word == "-h" || word == "--help"; }

const OutputToolOption *Find(const std::vector<OutputToolOption> &options, std::string_view name) {
  const auto row =
      std::find_if(options.begin(), options.end(), [name](const OutputToolOption &o) { return o.name == name; });
  return row == options.end() ? nullptr : &*row;
}

// "--image" or "--image=..." when the table has --image: the word is an option
// typed where a value was due, so the value is missing.
bool IsOptionWord(const std::vector<OutputToolOption> &options, const std::string &word) {
  // A following word counts as an option only if it starts with "--" and names --help or a table
  // entry. Words such as "-5" or "--other" are therefore taken as values.
  if (!word.starts_with("--")) return false;
  const std::string name = word.substr(0, word.find('='));
  return name == "--help" || Find(options, name) != nullptr;
}

struct Given {
  const OutputToolOption *option;
  std::string value;
};

// The file the option reads, if its value names one.
std::optional<std::string> FileRead(const Given &given) {
  switch (given.option->reads) {
    case ReadsFile::none:
      return std::nullopt;
    case ReadsFile::wholeValue:
      return given.value;
    case ReadsFile::afterTheName: {
      // Without '=' the value is refused when the option is applied.
      const size_t equals = given.value.find('=');
      if (equals == std::string::npos) return std::nullopt;
      return given.value.substr(equals + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

OutputToolRequest ParseOutputToolLine(const std::vector<OutputToolOption> &options,
                                      const std::vector<std::string> &arguments) {
  std::vector<Given> given;
  std::optional<std::string> output;
  // The first fault is the one reported; the scan goes on in case -h follows.
  std::optional<std::string> fault;
  auto refuse = [&fault](std::string message) {
    if (!fault) fault = std::move(message);
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &word = arguments[i];
    // After "--" every word is OUTPUT, even one starting with '-'. A second OUTPUT is refused, but
    // the later word is kept.
    if (optionsEnded || !word.starts_with('-')) {
      if (output) refuse("one OUTPUT only, not " + *output + " and " + word);
      output = word;
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Help overrides any fault already noted and any option still to come; nothing is checked or
    // applied.
    if (IsHelp(word)) return {.help = true, .output = {}};
    // Only long options carry "=value". A short word such as "-o=x" is looked up whole.
    const size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const OutputToolOption *option = Find(options, name);
    if (option == nullptr) {
      refuse("unknown option " + word + " (see --help)");
    } else if (option->value.empty()) {
      if (equals != std::string::npos)
        refuse(name + " takes no value (see --help)");
      else
        given.push_back({option, {}});
    } else if (equals != std::string::npos) {
      given.push_back({option, word.substr(equals + 1)});
    } else if (i + 1 < arguments.size() && !IsOptionWord(options, arguments[i + 1])) {
      given.push_back({option, arguments[++i]});
    } else {
      refuse(name + " needs a value (see --help)");
    }
  }
  // Faults are thrown before OUTPUT is examined, so a bad line touches no file.
  if (fault) throw CommandLineError(*fault);
  if (!output) throw CommandLineError("no OUTPUT given (see --help)");
  // An empty word does not start with '-', so it becomes OUTPUT and is refused here.
  if (output->empty()) throw CommandLineError("\"\": empty file name for OUTPUT");
  // Refused before any input is read: not a regular file, or not writable.
  const OutputToolRequest request{.help = false, .output = *output, .checked = input_files::CheckOutputFile(*output)};
  for (const Given &g : given)
    if (const std::optional<std::string> file = FileRead(g))
      RefuseOutputThatIsInput(request, *file, std::string(g.option->name) + " (" + g.value + ")");
  // Options are applied in command-line order, so a repeated option is applied each time, with the
  // last one applied last.
  for (const Given &g : given) g.option->apply(g.value);
  return request;
}

void RefuseOutputThatIsInput(const OutputToolRequest &request, const std::filesystem::path &input,
                             const std::string &what) {
  // The message names the option and its value as typed.
  if (request.checked.Replaces(input))
    throw CommandLineError(request.output + ": is also the input of " + what + "; give another OUTPUT");
}

std::string OutputToolUsage(std::string_view head, const std::vector<OutputToolOption> &options,
                            std::string_view tail) {
  std::vector<UsageRow> rows;
  for (const OutputToolOption &option : options)
    rows.push_back({"  " + std::string(option.name) + (option.value.empty() ? "" : " " + std::string(option.value)),
                    option.help});
  // Help is not a table row; IsHelp and IsOptionWord recognize it separately.
  rows.push_back({"  -h, --help", "this text"});
  return std::string(head) + UsageLines(rows) + std::string(tail);
}

void WriteOutputFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  // A nonzero result is an error code, which CannotBeWritten turns into the message.
  if (const int error = input_files::ReplaceWholeFile(path, bytes))
    throw std::runtime_error(input_files::CannotBeWritten(path, error));
}

}  // namespace simtool
