/*
 * Writes a driver image with a slot section from a command line. Arguments become a Request: the
 * two paths, the slot FILEs still to be read, and a SlotArea holding rooms and omissions. OUT is
 * checked before any file is read; then IN and each FILE are read within their size limits, the
 * area is built, withSlotSection joins it to IN, and OUT is replaced whole. Each failure is a
 * typed exception, and runSlotsTool maps it to an exit status and a message on err.
 */
#include "image_slots/slots_tool.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "image_slots/pe_image.h"
#include "input_files/input_files.h"
#include "input_files/output_file.h"

namespace image_slots {
namespace {

constexpr std::string_view kTool = "trevok-slots";

// Command-line mistakes: exit status 2, with a pointer to --help.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An OUT.efi that could not be replaced, refused before any file is read.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Failures to use IN or to write OUT; these fall to the std::exception handler and exit with
// status 1.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "134217728 bytes, 128 MiB": the exact count, and the size a person reads.
std::string bytesAndMiB(std::uint64_t bytes) {
  // The shift truncates: 3145727 bytes shows as "2 MiB".
  return std::to_string(bytes) + " bytes, " + std::to_string(bytes >> 20) + " MiB";
}

constexpr std::size_t kHelpColumns = 80;

// The slot names after "SLOT is one of:", broken to fit the help's width.
std::string slotList() {
  std::string text = "SLOT is one of:";
  std::size_t lineStart = 0;
  for (const SlotInfo& slot : kSlots) {
    // The current line is measured from its first character, plus a space and the name; a name
    // that would pass 80 columns starts a new line, so continuation lines begin with two spaces.
    if (text.size() - lineStart + 1 + slot.name.size() > kHelpColumns) {
      text += "\n ";
      lineStart = text.size() - 1;
    }
    text += " " + std::string(slot.name);
  }
  return text + "\n";
}

void printUsage(std::ostream& out) {
  const std::string slotMiB = std::to_string(kMaxSlotBytes >> 20) + " MiB";
  out << "usage: " << kTool << " IN.efi OUT.efi [--SLOT FILE]... [--omit SLOT]...\n"
      << "                    [--room SLOT=BYTES]...\n"
      << "\n"
      << "Writes OUT.efi: the driver IN.efi with its image slots as a last section.\n"
      << "Every slot is present and empty unless an option says otherwise; a slot\n"
      << "section already in IN.efi is replaced. IN and OUT may be the same file;\n"
      << "OUT.efi is none of the FILEs (refused, also through a link).\n"
      << "\n"
      << "  --SLOT FILE         put the bytes of FILE into the slot (a regular file\n"
      << "                      of at most " << slotMiB << ")\n"
      << "  --omit SLOT         leave the slot out\n"
      << "  --room SLOT=BYTES   reserve BYTES of room for the slot's data (decimal\n"
      << "                      or 0x hex; at least the data's size, at most " << slotMiB << ")\n"
      << "  -h, --help          show this text\n"
      << "\n"
      << "IN.efi is a regular file of at most " << (kMaxDriverFileBytes >> 20) << " MiB: the driver's code and\n"
      << "headers with every slot full. OUT.efi, if it exists, is a regular file you\n"
      << "may write, in a folder you may write; it is replaced whole and keeps its\n"
      << "permissions (through a symbolic link, the file the link names).\n"
      << "\n"
      << slotList() << "\n"
      << "Exit status: 0 when OUT.efi was written; 1 when IN.efi or a FILE cannot be\n"
      << "read or used, or the write fails; 2 for a wrong command line or an OUT.efi\n"
      << "that cannot be written (refused before any file is read). A refused run\n"
      << "leaves OUT.efi and IN.efi as they were.\n";
}

// Throwing UsageError makes an unknown slot name exit with status 2.
SlotId slotNamed(std::string_view name) {
  if (auto id = slotByName(name)) return *id;
  throw UsageError("unknown slot '" + std::string(name) + "'");
}

// BYTES of --room SLOT=BYTES; `typed` is the option as the user wrote it.
std::uint32_t parseRoom(const std::string& typed, std::string_view text) {
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t value = 0;
  const char* last = digits.data() + digits.size();
  const auto [end, ec] = std::from_chars(digits.data(), last, value, base);
  // An empty digits string catches a bare "0x", and end != last catches trailing text such as
  // "12k".
  if (digits.empty() || end != last || ec == std::errc::invalid_argument) {
    throw UsageError(typed + ": '" + std::string(text) + "' is not a byte count");
  }
  // Well-formed but too large: past 64 bits the number is shown as typed.
  if (ec == std::errc::result_out_of_range || value > kMaxSlotBytes) {
    // After result_out_of_range the value is not a usable number, so the user's text is shown;
    // "0x10000000000000000" appears as typed.
    const std::string amount = ec == std::errc() ? std::to_string(value) : std::string(text);
    throw UsageError(typed + ": " + amount + " bytes is too large, not a byte count a slot can hold (at most " +
                     bytesAndMiB(kMaxSlotBytes) + ")");
  }
  return static_cast<std::uint32_t>(value);
}

// A value is never a word that looks like an option: "--bios --omit ec" lacks
// the file rather than naming one "--omit".
bool looksLikeOption(std::string_view word) { return word.size() > 1 && word.starts_with('-'); }

struct SlotFile {
  SlotId id;
  std::string path;
};

struct Request {
  std::vector<std::string> paths;   // IN, OUT
  std::vector<SlotFile> slotFiles;  // read only once every argument is known good
  SlotArea area;
};

// Words that do not look like options are paths. An option is "--NAME=VALUE" or "--NAME VALUE",
// where NAME is omit, room or a slot name. A separate value is taken only when the next word does
// not look like an option.
Request parseArguments(std::span<const std::string_view> args) {
  Request request;
  std::set<SlotId> filled;
  std::set<SlotId> omitted;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    if (!looksLikeOption(word)) {
      request.paths.emplace_back(word);
      continue;
    }
    // Single-dash words such as "-x", and a bare "--", are refused.
    if (!word.starts_with("--") || word == "--") throw UsageError("unknown option '" + std::string(word) + "'");
    std::string_view option = word.substr(2);
    std::string_view value;
    bool valueInWord = false;
    if (auto eq = option.find('='); eq != std::string_view::npos) {
      value = option.substr(eq + 1);
      option = option.substr(0, eq);
      valueInWord = true;
    }
    const std::optional<SlotId> slot = slotByName(option);
    if (option != "omit" && option != "room" && !slot) {
      throw UsageError("unknown option '" + std::string(word) + "'");
    }
    std::string typed(word);
    if (!valueInWord && i + 1 < args.size() && !looksLikeOption(args[i + 1])) {
      value = args[++i];
      typed += " " + std::string(value);
    }
    if (value.empty()) {
      // For example, "--omit" as the last word gives "option '--omit' needs a value (--omit
      // SLOT)".
      const std::string_view wants = slot ? "FILE" : option == "omit" ? "SLOT" : "SLOT=BYTES";
      throw UsageError("option '" + std::string(word) + "' needs a value (--" + std::string(option) + " " +
                       std::string(wants) + ")");
    }
    if (option == "omit") {
      // Repeating an omission is harmless, because the set keeps one copy.
      omitted.insert(slotNamed(value));
    } else if (option == "room") {
      const auto eq = value.find('=');
      if (eq == std::string_view::npos) throw UsageError("--room wants SLOT=BYTES, not '" + std::string(value) + "'");
      // The split is at the first '=': "--room=ec=16" gives option "room" and value "ec=16". A
      // later --room for the same slot overrides the earlier one.
      request.area.setRoom(slotNamed(value.substr(0, eq)), parseRoom(typed, value.substr(eq + 1)));
    } else {
      if (!filled.insert(*slot).second) throw UsageError("slot '" + std::string(option) + "' given twice");
      request.slotFiles.push_back({*slot, std::string(value)});
    }
  }
  // Conflicts are checked only after every argument is read, so the order of --omit and --SLOT
  // does not matter.
  for (SlotId id : omitted) {
    if (filled.contains(id)) {
      throw UsageError("slot '" + std::string(slotInfo(id).name) + "' is both filled and omitted");
    }
    request.area.omit(id);
  }
  // The path count is checked last, so an error in an option is reported first.
  if (request.paths.size() != 2) throw UsageError("expected IN.efi and OUT.efi");
  return request;
}

}  // namespace

int runSlotsTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  for (std::string_view arg : args) {
    // A help word anywhere wins, even over errors elsewhere on the line, and exits 0.
    if (arg == "-h" || arg == "--help") {
      printUsage(out);
      return 0;
    }
  }
  try {
    Request request = parseArguments(args);
    const std::string& inPath = request.paths[0];
    const std::string& outPath = request.paths[1];
    input_files::CheckedOutput checked;
    try {
      // Errors from the output check become OutputError, so a refused OUT exits with status 2
      // before any input is read.
      checked = input_files::CheckOutputFile(outPath);
    } catch (const input_files::InputFileError& e) {
      throw OutputError(e.what());
    }
    // OUT may be IN (the driver updated in place), but no slot's FILE, which
    // the write would replace.
    for (const SlotFile& file : request.slotFiles) {
      if (checked.Replaces(file.path)) {
        throw OutputError(outPath + ": is also the input of --" + std::string(slotInfo(file.id).name) + " (" +
                          file.path + "); give another OUT.efi");
      }
    }
    // Each file is checked (regular, its size within the limit) before it is
    // read; a refusal is in the shared reader's words, as the other tools give it.
    const Bytes input = input_files::ReadInputFile(inPath, kMaxDriverFileBytes);
    for (SlotFile& file : request.slotFiles) {
      // Each FILE is read only now, after every argument and OUT have been accepted.
      request.area.setData(file.id, input_files::ReadInputFile(file.path, kMaxSlotBytes));
    }
    // build() throws std::invalid_argument for a room smaller than its data, which the handler
    // below turns into exit status 2.
    const Bytes area = request.area.build();
    Bytes output;
    try {
      output = withSlotSection(input, area);
    } catch (const PeError& e) {
      // PE errors are prefixed with IN's path and exit with status 1.
      throw FileError(inPath + ": " + e.what());
    }
    if (const int error = input_files::ReplaceWholeFile(outPath, output)) {
      // A nonzero result is an error number, which CannotBeWritten turns into the message.
      throw FileError(input_files::CannotBeWritten(outPath, error));
    }
    return 0;
  } catch (const UsageError& e) {
    err << kTool << ": " << e.what() << "\n(" << kTool << " --help shows the usage)\n";
    return 2;
  } catch (const OutputError& e) {
    err << kTool << ": " << e.what() << "\n";
    return 2;
  } catch (const std::invalid_argument& e) {
    err << kTool << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    // Everything else, including FileError and the reader's refusals, exits with status 1.
    err << kTool << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace image_slots
