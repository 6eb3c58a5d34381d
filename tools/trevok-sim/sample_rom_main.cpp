// trevok-sample-rom: writes a sample BIOS image for a simulated board.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board_profile.h"
#include "input_files/input_files.h"
#include "sample_rom.h"

namespace {

constexpr const char *kUsage =
    "usage: trevok-sample-rom [--board FILE] [--version TEXT] [--model TEXT] [--capsule] OUTPUT\n"
    "\n"
    "Writes a BIOS image for the board (default: the built-in default board): its\n"
    "ROM size, code in its code regions, a BVDT table with the board's model name\n"
    "and the version given (default 1.01.00). With --capsule the image goes into\n"
    "a secure capsule, as a secure board takes it.\n";

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string boardFile, output;
  simtool::SampleRomOptions options;
  bool capsule = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument == "--board" && hasValue) {
      boardFile = arguments[++i];
    } else if (argument == "--version" && hasValue) {
      options.version = arguments[++i];
    } else if (argument == "--model" && hasValue) {
      options.model = arguments[++i];
    } else if (argument == "--capsule") {
      capsule = true;
    } else if (!argument.starts_with("--") && output.empty()) {
      output = argument;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (output.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    input_files::CheckRegularIfPresent(output);
    simtool::BoardProfile profile;
    if (!boardFile.empty()) profile = simtool::LoadBoardProfile(boardFile);
    std::vector<uint8_t> rom = simtool::BuildSampleRom(profile.board, options);
    if (capsule) rom = simtool::BuildSampleCapsule(rom, "; the capsule's settings: the defaults\r\n");
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(rom.data()), static_cast<std::streamsize>(rom.size()));
    if (!out) throw std::runtime_error(output + ": cannot be written");
  } catch (const std::exception &error) {
    std::fprintf(stderr, "trevok-sample-rom: %s\n", error.what());
    return 2;
  }
  return 0;
}
