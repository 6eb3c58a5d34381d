// trevok-pack: appends the packs of a packaged update to a copy of a
// front-end file: its BIOS images, the platform.ini text, default arguments,
// allowed options and resource files, in the records the driver looks for.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "image_builders/front_end_packs.h"
#include "input_files.h"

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
    "  --resource NAME=FILE a file the driver may write out by name (repeatable)\n";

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

// "NAME=FILE" read into name and data; a message when it is not.
std::string ReadNamedFile(const std::string &value, std::string &name, image_builders::Bytes &data) {
  const size_t equals = value.find('=');
  if (equals == std::string::npos) return value + ": expected NAME=FILE";
  name = value.substr(0, equals);
  if (!IsPlainName(name)) return name + ": not a plain file name of at most 47 characters";
  data = simtool::ReadInputFile(value.substr(equals + 1), kMaxInputBytes);
  return {};
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  image_builders::FrontEndPackage package;
  std::string output;
  try {
    for (size_t i = 0; i < arguments.size(); ++i) {
      const std::string &argument = arguments[i];
      if (argument == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (!argument.starts_with("--")) {
        if (!output.empty()) return Usage();
        output = argument;
        continue;
      }
      if (i + 1 >= arguments.size()) return Usage();
      const std::string &value = arguments[++i];
      std::string problem;
      if (argument == "--front-end") {
        package.program = simtool::ReadInputFile(value, kMaxInputBytes);
      } else if (argument == "--image") {
        image_builders::PackedImage image;
        problem = ReadNamedFile(value, image.name, image.data);
        package.images.push_back(std::move(image));
      } else if (argument == "--resource") {
        image_builders::PackedResource resource;
        problem = ReadNamedFile(value, resource.name, resource.data);
        package.resources.push_back(std::move(resource));
      } else if (argument == "--ini") {
        const image_builders::Bytes text = simtool::ReadInputFile(value, kMaxInputBytes);
        package.ini = std::string(text.begin(), text.end());
      } else if (argument == "--default-args") {
        package.defaultArguments = value;
      } else if (argument == "--allowed") {
        package.allowedOptions = value;
      } else {
        return Usage();
      }
      if (!problem.empty()) {
        std::fprintf(stderr, "trevok-pack: %s\n", problem.c_str());
        return 2;
      }
    }
  } catch (const simtool::InputFileError &error) {
    std::fprintf(stderr, "trevok-pack: %s\n", error.what());
    return 2;
  }
  if (output.empty()) return Usage();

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
