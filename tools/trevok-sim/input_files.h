// Files and directories that trevok-sim and trevok-sample-rom take from their
// command lines and from board profiles, checked before use: an empty name, a
// directory where a file is wanted (or the reverse), a file that cannot be
// opened or is larger than its use allows all end in a message that names
// the path and the reason, never in an abort.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace simtool {

// what() is "PATH: reason".
class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path as messages show it (an empty name as "").
std::string ShownPath(const std::filesystem::path &path);

// The whole file, of at most maxBytes. Throws InputFileError.
std::vector<uint8_t> ReadInputFile(const std::filesystem::path &path, uint64_t maxBytes);

// Throws InputFileError unless the path names a directory that can be listed.
void CheckInputDirectory(const std::filesystem::path &path);

}  // namespace simtool
