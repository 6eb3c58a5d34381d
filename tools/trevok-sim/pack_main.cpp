// trevok-pack: appends the packs of a packaged update to a copy of a
// front-end file: its BIOS images, the platform.ini text, default arguments,
// allowed options and resource files, in the records the driver looks for.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash_limits.h"
#include "image_builders/front_end_packs.h"
#include "input_files/input_files.h"

namespace {

constexpr const char *kUsage =
    "usage: trevok-pack [options] OUTPUT\n"
    "\n"
    "Writes OUTPUT: the front end's own file followed by the packs.\n"
    "  --front-end FILE     the front end's file (default: 512 bytes of filler)\n"
    "  --image NAME=FILE    a BIOS image by its name in the package; the first is\n"
    "                       the one flashed without [MULTI_FD] (repeatable)\n"
    "  --ini FILE           the package's platform.ini\n"
    "  --default-args TEXT  options the driver adds to every run\n"
    "  --allowed TEXT       the options a user may give (none without it)\n"
    "  --resource NAME=FILE a file the driver may write out by name (repeatable)\n"
    "\n"
    "Every FILE must be a regular file; an image is at most 128 MiB (the largest\n"
    "flash). Exit status 0 when OUTPUT was written, 2 for a bad option or file.\n";

// Images and resources are at most what a front end's file can hold.
constexpr uint64_t kMaxInputBytes = 256u << 20;
// A name in a pack: a plain file name, as the driver takes no other.
constexpr size_t kMaxNameChars = 47;

bool IsPlainName(const std::string &name) {
  if (name.empty() || name.size() > kMaxNameChars || name == "." || name == "..") return false;
  for (char c : name) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// What the user gave wrong: the message, after "trevok-pack: ".
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string MiB(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1u << 20));
  return text;
}

// "NAME=FILE" read into name and data.
void ReadNamedFile(const std::string &value, std::string &name, image_builders::Bytes &data) {
  const size_t equals = value.find('=');
  if (equals == std::string::npos) throw PackError(value + ": expected NAME=FILE");
  name = value.substr(0, equals);
  if (!IsPlainName(name)) throw PackError(name + ": not a plain file name of at most 47 characters");
  data = input_files::ReadInputFile(value.substr(equals + 1), kMaxInputBytes);
}

// A BIOS image is the whole ROM of the flash it goes to: one larger than any
// flash the boards support is never flashed.
void CheckImageSize(const std::string &value, const image_builders::Bytes &data) {
  if (data.size() <= simtool::kMaxFlashSize) return;
  throw PackError(value.substr(value.find('=') + 1) + ": " + std::to_string(data.size()) + " bytes (" +
                  MiB(data.size()) + ") is larger than any flash the boards support (" +
                  std::to_string(simtool::kMinFlashSize >> 10) + " KiB to " +
                  std::to_string(simtool::kMaxFlashSize >> 20) + " MiB)");
}

// Reads the options into the package and the output's name.
void ParseArguments(const std::vector<std::string> &arguments, image_builders::FrontEndPackage &package,
                    std::string &output) {
  static const char *const kValued[] = {"--front-end", "--image", "--resource", "--ini", "--default-args",
                                        "--allowed"};
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    if (!argument.starts_with("--")) {
      if (!output.empty()) throw PackError("one OUTPUT only, not " + output + " and " + argument);
      output = argument;
      continue;
    }
    if (std::find(std::begin(kValued), std::end(kValued), argument) == std::end(kValued))
      throw PackError("unknown option " + argument + " (see --help)");
    if (i + 1 >= arguments.size()) throw PackError(argument + " needs a value (see --help)");
    const std::string &value = arguments[++i];
    if (argument == "--front-end") {
      package.program = input_files::ReadInputFile(value, kMaxInputBytes);
    } else if (argument == "--image") {
      image_builders::PackedImage image;
      ReadNamedFile(value, image.name, image.data);
      CheckImageSize(value, image.data);
      package.images.push_back(std::move(image));
    } else if (argument == "--resource") {
      image_builders::PackedResource resource;
      ReadNamedFile(value, resource.name, resource.data);
      package.resources.push_back(std::move(resource));
    } else if (argument == "--ini") {
      const image_builders::Bytes text = input_files::ReadInputFile(value, kMaxInputBytes);
      package.ini = std::string(text.begin(), text.end());
    } else if (argument == "--default-args") {
      package.defaultArguments = value;
    } else {
      package.allowedOptions = value;
    }
  }
  if (output.empty()) throw PackError("no OUTPUT given (see --help)");
  input_files::CheckRegularIfPresent(output);
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  image_builders::FrontEndPackage package;
  std::string output;
  try {
    ParseArguments(arguments, package, output);
  } catch (const std::runtime_error &error) {  // PackError, input_files::InputFileError
    std::fprintf(stderr, "trevok-pack: %s\n", error.what());
    return 2;
  }

  const image_builders::Bytes file = package.build();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "trevok-pack: %s: cannot be written\n", output.c_str());
    return 2;
  }
  std::printf("%s: %zu bytes, %zu image(s), %zu resource(s)%s\n", output.c_str(), file.size(), package.images.size(),
              package.resources.size(), package.ini ? ", platform.ini" : "");
  return 0;
}
