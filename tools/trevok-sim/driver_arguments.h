// What the driver accepts of the command line trevok-sim hands it, checked
// before the run: the driver refuses an image file name or a joined option
// text that does not fit its fields by naming the argument that did not fit
// as an invalid command, which says nothing about the length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace simtool {

// The driver's fields, in characters without the terminator.
inline constexpr size_t kDriverImageNameChars = 127;
inline constexpr size_t kDriverCommandTextChars = 511;

// The argument that names the image: the first, when it is not an option.
bool NamesImage(const std::vector<std::string> &arguments);

// Whether the arguments hold the option word (after '-' or '/', in any case).
bool HasDriverOption(const std::vector<std::string> &arguments, const char *word);

// Why the driver could not take these arguments whole; nullopt when it can.
std::optional<std::string> DriverArgumentsFault(const std::vector<std::string> &arguments);

}  // namespace simtool
