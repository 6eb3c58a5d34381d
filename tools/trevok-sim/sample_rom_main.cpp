// trevok-sample-rom: writes a sample BIOS image for a simulated board.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board_profile.h"
#include "output_tool_options.h"
#include "sample_rom.h"

namespace {

// The part of the --help text printed before the option rows; OutputToolUsage puts the table's
// rows between kHead and kTail.
constexpr const char *kHead =
    "usage: trevok-sample-rom [options] OUTPUT\n"
    "\n"
    "Writes a BIOS image for the board (default: the built-in default board): its\n"
    "ROM size, code in its code regions, a BVDT table with the board's model name\n"
    "and the version given (default 1.01.00). With --capsule the image goes into\n"
    "a secure capsule, as a secure board takes it.\n"
    "\n";

// Printed after the option rows. The exit statuses it lists are those that main returns: 0, or 2
// from the catch.
constexpr const char *kTail =
    "\n"
    "TEXT is printable ASCII. OUTPUT is neither the profile nor a file it names.\n"
    "Exit status 0 when OUTPUT was written, 2 for a bad option, profile or file\n"
    "(nothing is written then).\n";

// A --version or --model text that goes into the BVDT table as given.
std::string CheckedText(std::string_view option, const simtool::BvdtField &field, std::string_view byDefault,
                        const std::string &text) {
  // An empty text is refused rather than written. The message names the default given as
  // byDefault, which applies when the option is left out.
  if (text.empty())
    throw simtool::CommandLineError(std::string(option) + ": an empty text; leave the option out for " +
                                    std::string(byDefault));
  // BvdtTextProblem gives a reason when the text does not fit the field, and nullopt when it fits.
  // The reason is passed on after the option's name.
  if (const std::optional<std::string> problem = simtool::BvdtTextProblem(field, text))
    throw simtool::CommandLineError(std::string(option) + ": " + *problem);
  return text;
}

// The help line's limit is built from the field's width, so the help follows any change to
// kBvdtVersion or kBvdtModel.
std::string AtMost(const simtool::BvdtField &field) { return "at most " + std::to_string(field.width) + " characters"; }

}  // namespace

// Parses the options, then loads the profile (if one is given), builds the image, wraps it when
// --capsule is given, and writes it. The file is written only once the image is fully built.
int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::optional<std::string> board;
  simtool::SampleRomOptions options;
  bool capsule = false;
  // The setters capture locals by reference and run inside ParseOutputToolLine. So board, options
  // and capsule are all filled before the code after the parse reads them.
  const std::vector<simtool::OutputToolOption> table = {
      {"--board", "FILE", "the board's profile (JSON)",
       [&](const std::string &v) { board = v; }, simtool::ReadsFile::wholeValue},
      {"--version", "TEXT", "the BIOS version in the BVDT table, " + AtMost(simtool::kBvdtVersion),
       [&](const std::string &v) {
         // The default named in the error is the version of a default-built SampleRomOptions, so
         // the message stays in step with that default.
         options.version = CheckedText("--version", simtool::kBvdtVersion, simtool::SampleRomOptions().version, v);
       }},
      {"--model", "TEXT",
       "the model name in the BVDT table, " + AtMost(simtool::kBvdtModel) + " (default: the board's)",
       [&](const std::string &v) {
         options.model = CheckedText("--model", simtool::kBvdtModel, "the board's model name", v);
       }},
      {"--capsule", "", "put the image into a secure capsule", [&](const std::string &) { capsule = true; }},
  };
  // Every std::exception from parsing, the profile, building or writing ends here with status 2,
  // before WriteOutputFile is reached.
  try {
    const simtool::OutputToolRequest request = simtool::ParseOutputToolLine(table, arguments);
    // --help prints the usage and exits with 0, without loading the profile or writing anything.
    if (request.help) {
      std::fputs(simtool::OutputToolUsage(kHead, table, kTail).c_str(), stdout);
      return 0;
    }
    // Without --board, this default-built profile's board is the one used.
    simtool::BoardProfile profile;
    // A file the profile names (flash.contents) is no more OUTPUT than the
    // profile itself: refused before it is read.
    if (board)
      profile = simtool::LoadBoardProfile(*board, [&](const std::filesystem::path &file, const std::string &member) {
        simtool::RefuseOutputThatIsInput(request, file,
                                         member + " in --board " + *board + " (" + file.string() + ")");
      });
    // The model and version are left unset unless the option was given.
    std::vector<uint8_t> rom = simtool::BuildSampleRom(profile.board, options);
    if (capsule) rom = simtool::BuildSampleCapsule(rom, "; the capsule's settings: the defaults\r\n");
    // Reached only after the image, and the capsule when asked for, are built. So an earlier
    // failure leaves OUTPUT untouched.
    simtool::WriteOutputFile(request.output, rom);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "trevok-sample-rom: %s\n", error.what());
    return 2;
  }
  return 0;
}
