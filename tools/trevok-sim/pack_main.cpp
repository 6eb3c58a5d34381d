// trevok-pack: appends the packs of a packaged update to a copy of a
// front-end file: its BIOS images, the platform.ini text, default arguments,
// allowed options and resource files, in the records the driver looks for.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash_limits.h"
#include "image_builders/front_end_packs.h"
#include "image_slots/slots_tool.h"
#include "input_files/input_files.h"
#include "output_tool_options.h"

namespace {

constexpr const char *kHead =
    "usage: trevok-pack [options] OUTPUT\n"
    "\n"
    "Writes OUTPUT: the front end's own file followed by the packs.\n"
    "\n";

// A BIOS image is the whole ROM of a flash, and a slot holds the largest.
static_assert(image_slots::kMaxSlotBytes == simtool::kMaxFlashSize);

std::string Tail() {
  return "\n"
         "Every FILE must be a regular file; an image is not empty and at most " +
         std::to_string(image_slots::kMaxSlotBytes >> 20) +
         " MiB\n"
         "(the largest flash). A NAME is a plain file name of at most 47 characters\n"
         "(letters, digits, '.', '_', '-'), and two images, or two resources, never\n"
         "share one (ignoring case). A package holds at most " +
         std::to_string(image_builders::kMaxPackedImages) +
         " images; --default-args\n"
         "(at most " +
         std::to_string(image_builders::kMaxDefaultArgumentsChars) + " characters) and --allowed (at most " +
         std::to_string(image_builders::kMaxAllowedOptionsChars) +
         ") go in the first image's\n"
         "pack, so they need an --image. OUTPUT is none of the FILEs. Exit status 0\n"
         "when OUTPUT was written, 2 for a bad option or file (nothing is written then).\n";
}

// The front end's file, settings and resources are at most what a front
// end's file can hold.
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

// The driver finds an image or a resource by its name ignoring case.
bool SameName(const std::string &a, const std::string &b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

// "NAME=FILE" read into a new pack of the list, a file of at most maxBytes.
// A name the list already holds is refused before its file is read: the
// driver would only ever find the first of the two.
template <class Pack>
Pack &AddNamedPack(std::vector<Pack> &packs, const char *kind, const std::string &value, uint64_t maxBytes) {
  const size_t equals = value.find('=');
  if (equals == std::string::npos) throw PackError(value + ": expected NAME=FILE");
  Pack pack;
  pack.name = value.substr(0, equals);
  if (!IsPlainName(pack.name)) throw PackError(pack.name + ": not a plain file name of at most 47 characters");
  for (const Pack &given : packs)
    if (SameName(given.name, pack.name))
      throw PackError(pack.name + ": " + kind + " of that name is given already (" + given.name +
                      "; the driver takes names ignoring case)");
  pack.data = input_files::ReadInputFile(value.substr(equals + 1), maxBytes);
  packs.push_back(std::move(pack));
  return packs.back();
}

// A text for one of the ROM pack's fields, refused when it does not fit:
// the driver would read it cut, and run with other options than asked.
std::string FieldText(const char *option, const std::string &text, size_t maxChars, const char *field) {
  constexpr size_t kShownChars = 24;
  if (text.size() <= maxChars) return text;
  throw PackError(std::string(option) + ": \"" + text.substr(0, kShownChars) + "\"... is " +
                  std::to_string(text.size()) + " characters; the package's " + field + " field holds at most " +
                  std::to_string(maxChars) + " characters");
}

// The options, each read into the package; the ROM pack's texts given are
// noted in texts, as a package without images has no field for them.
std::vector<simtool::OutputToolOption> Options(image_builders::FrontEndPackage &package,
                                               std::vector<const char *> &texts) {
  return {
      {"--front-end", "FILE", "the front end's file (default: 512 bytes of filler)",
       [&package](const std::string &v) { package.program = input_files::ReadInputFile(v, kMaxInputBytes); },
       simtool::ReadsFile::wholeValue},
      {"--image", "NAME=FILE",
       "a BIOS image by its name in the package; the first is the one flashed without [MULTI_FD] (repeatable)",
       [&package](const std::string &v) {
         // The records number no more, refused before the file is read.
         if (package.images.size() == image_builders::kMaxPackedImages)
           throw PackError(v.substr(0, v.find('=')) + ": one image too many; a package holds at most " +
                           std::to_string(image_builders::kMaxPackedImages) +
                           " (the first, and further ones numbered 01 to 99)");
         // The whole ROM of a flash: one too large is refused as the reader
         // refuses any file, with the slot's limit; an empty one is no image.
         if (AddNamedPack(package.images, "an image", v, image_slots::kMaxSlotBytes).data.empty())
           throw PackError(v.substr(v.find('=') + 1) + ": is empty, not a BIOS image");
       },
       simtool::ReadsFile::afterTheName},
      {"--ini", "FILE", "the package's platform.ini",
       [&package](const std::string &v) {
         const image_builders::Bytes text = input_files::ReadInputFile(v, kMaxInputBytes);
         package.ini = std::string(text.begin(), text.end());
       },
       simtool::ReadsFile::wholeValue},
      {"--default-args", "TEXT", "options the driver adds to every run",
       [&package, &texts](const std::string &v) {
         package.defaultArguments =
             FieldText("--default-args", v, image_builders::kMaxDefaultArgumentsChars, "default-arguments");
         texts.push_back("--default-args");
       }},
      {"--allowed", "TEXT", "the options a user may give (none without it)",
       [&package, &texts](const std::string &v) {
         package.allowedOptions =
             FieldText("--allowed", v, image_builders::kMaxAllowedOptionsChars, "allowed-options");
         texts.push_back("--allowed");
       }},
      {"--resource", "NAME=FILE", "a file the driver may write out by name (repeatable)",
       [&package](const std::string &v) { AddNamedPack(package.resources, "a resource", v, kMaxInputBytes); },
       simtool::ReadsFile::afterTheName},
  };
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  image_builders::FrontEndPackage package;
  std::vector<const char *> texts;
  const std::vector<simtool::OutputToolOption> options = Options(package, texts);
  try {
    const simtool::OutputToolRequest request = simtool::ParseOutputToolLine(options, arguments);
    if (request.help) {
      std::fputs(simtool::OutputToolUsage(kHead, options, Tail()).c_str(), stdout);
      return 0;
    }
    if (package.images.empty() && !texts.empty())
      throw PackError(std::string(texts.front()) +
                      " needs an --image: its text goes in the first image's pack, which a package without "
                      "images does not have");
    const image_builders::Bytes file = package.build();
    simtool::WriteOutputFile(request.output, file);
    std::printf("%s: %zu bytes, %zu image(s), %zu resource(s)%s\n", request.output.c_str(), file.size(),
                package.images.size(), package.resources.size(), package.ini ? ", platform.ini" : "");
  } catch (const std::runtime_error &error) {  // PackError, CommandLineError, input_files::InputFileError
    std::fprintf(stderr, "trevok-pack: %s\n", error.what());
    return 2;
  }
  return 0;
}
