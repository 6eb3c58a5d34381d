// A simulated board described by a small JSON profile. The keys are the
// members of sim::Board and of its records, by the same names
// ("power": {"acPresent": false}); a key not given keeps the default
// board's value, so "{}" is the default board. Numbers may be written as
// JSON numbers or as texts ("0x7A84", "16MiB"); comments are allowed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "profile_fields.h"
#include "sim/firmware/board.h"

namespace simtool {

struct BoardProfile {
  std::string description;  // shown in the summary
  sim::Board board;
};

// A profile is a small text; a larger file is not one.
inline constexpr uint64_t kMaxProfileBytes = 1u << 20;

// Throws ProfileError for a text that is not JSON (with its line and column),
// holds a key twice, or a key or value the board does not take (a flash size
// outside the supported range included). File names in the profile are relative to
// baseDirectory; checkNamedFile sees each before it is read.
BoardProfile ParseBoardProfile(std::string_view text, const std::filesystem::path &baseDirectory = {},
                               const NamedFileCheck &checkNamedFile = {});
// The same from a file (ProfileError also when it cannot be read, is a
// directory or is larger than kMaxProfileBytes).
BoardProfile LoadBoardProfile(const std::filesystem::path &path, const NamedFileCheck &checkNamedFile = {});

}  // namespace simtool
