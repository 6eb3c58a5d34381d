// A packaged front end's option filter as trevok-sim reads it from the
// front end's file, with the driver's own pack reader: the advice to run
// again with an option must not name one the package refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simtool {

// The ROM pack's allowed options (trevok-pack's --allowed), blank-separated;
// none: the file holds no package.
std::optional<std::string> PackageAllowedOptions(const std::vector<uint8_t> &frontEndFile);

// Whether the filter lets the option ("-dbg") through: the driver takes an
// option the list names, with '-' or '/', in any case.
bool PackageAllows(const std::string &allowed, const std::string &option);

}  // namespace simtool
