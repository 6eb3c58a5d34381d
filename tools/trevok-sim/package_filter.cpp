/*
 * Pulls the ROM pack's allowed-options text out of a front end's file with the driver's pack
 * reader, and tests one option against that text the way the package filter compares names.
 */
#include "package_filter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "firmware/images/pack_records.h"

namespace simtool {

std::optional<std::string> PackageAllowedOptions(const std::vector<uint8_t> &frontEndFile) {
  UINT32 at = 0;
  if (frontEndFile.size() > UINT32_MAX ||
      !FindRomPackHeader(frontEndFile.data(), static_cast<UINT32>(frontEndFile.size()), &at))
    return std::nullopt;
  RomPackInfo pack;
  std::memcpy(&pack, frontEndFile.data() + at, sizeof pack);
  const char *allowed = pack.AllowedOptions;
  return std::string(allowed, strnlen(allowed, sizeof pack.AllowedOptions));
}

bool PackageAllows(const std::string &allowed, const std::string &option) {
  auto word = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
      return c == '/' ? '-' : static_cast<char>(std::tolower(c));
    });
    return " " + text + " ";
  };
  // Padding both sides with a blank makes this a whole-word match: " -dbg " is found in " -x -dbg
  // " but not in " -dbgx ". Both sides also have '/' turned into '-' and are lowered first.
  return word(allowed).find(word(option)) != std::string::npos;
}

}  // namespace simtool
