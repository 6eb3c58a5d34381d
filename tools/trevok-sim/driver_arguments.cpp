/*
 * Checks a driver argument list against the driver's length limits before a run, counting
 * characters as UTF-16 units. A first argument that does not start with '-' or '/' is the image
 * name and is held to kDriverImageNameChars. The rest are summed as if joined with a blank before
 * each and held to kDriverCommandTextChars. Option words match in any case, and the value after
 * -OemCus or -extrFD is left out of that sum.
 */
#include "driver_arguments.h"

#include <strings.h>

#include <algorithm>

#include "sim/uefi/utf.h"

namespace simtool {

namespace {

bool IsOption(const std::string &argument) { return !argument.empty() && (argument[0] == '-' || argument[0] == '/'); }

bool IsOptionWord(const std::string &argument, const char *word) {
  return IsOption(argument) && strcasecmp(argument.c_str() + 1, word) == 0;
}

// Values that the driver takes before it joins the rest: "-OemCus CUS.."
// and "-extrFD DIR".
bool IsTakenValue(const std::string &previous, const std::string &argument) {
  // After -OemCus, only a value starting with CUS (in any case) is taken. Any other word still
  // counts toward the joined text.
  if (IsOptionWord(previous, "OemCus")) return strncasecmp(argument.c_str(), "CUS", 3) == 0;
  if (IsOptionWord(previous, "extrFD")) return !argument.empty() && !IsOption(argument);
  return false;
}

// Characters as the driver counts them (UTF-16 units).
size_t DriverLength(const std::string &text) { return sim::Utf16(text).size(); }

}  // namespace

bool HasDriverOption(const std::vector<std::string> &arguments, const char *word) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [word](const std::string &argument) { return IsOptionWord(argument, word); });
}

bool NamesImage(const std::vector<std::string> &arguments) { return !arguments.empty() && !IsOption(arguments[0]); }

std::optional<std::string> DriverArgumentsFault(const std::vector<std::string> &arguments) {
  size_t first = 0;
  if (NamesImage(arguments)) {
    const size_t length = DriverLength(arguments[0]);
    if (length == 0) return std::string("the image file name (the driver's first argument) is empty");
    if (length > kDriverImageNameChars)
      return "the image file name is " + std::to_string(length) + " characters long; the driver accepts at most " +
             std::to_string(kDriverImageNameChars);
    first = 1;
  }
  // The driver joins the other arguments, each after a blank.
  size_t joined = 0;
  for (size_t i = first; i < arguments.size(); ++i) {
    // Empty arguments add nothing. For example, "-ec" "-extrFD" "out" joins to 4 + 8 = 12, and
    // "out" is skipped.
    if (arguments[i].empty() || (i > 0 && IsTakenValue(arguments[i - 1], arguments[i]))) continue;
    joined += 1 + DriverLength(arguments[i]);
  }
  if (joined > kDriverCommandTextChars)
    return "the driver's command line is too long: its options join to " + std::to_string(joined) +
           " characters (each after a blank); the driver accepts at most " + std::to_string(kDriverCommandTextChars);
  return std::nullopt;
}

}  // namespace simtool
