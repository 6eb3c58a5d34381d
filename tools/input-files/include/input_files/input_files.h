// Files and directories that the host tools take from their
// command lines and from board profiles, checked before use: an empty name, a
// directory where a file is wanted (or the reverse), a file that cannot be
// opened or is larger than its use allows all end in a message that names
// the path and the reason, never in an abort. (output_file.h: the files
// they write.)
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace input_files {

// what() is "PATH: reason".
class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path as messages show it (an empty name as "").
std::string ShownPath(const std::filesystem::path &path);

// The whole file, of at most maxBytes. Only a regular file is opened, and
// never so that it could block: a FIFO, socket or device is refused at once.
// Throws InputFileError.
std::vector<uint8_t> ReadInputFile(const std::filesystem::path &path, uint64_t maxBytes);

// What the path names when it is not a regular file ("is a FIFO, not a
// regular file"); nullopt for a regular file or a path that names nothing.
std::optional<std::string> NotRegularFile(const std::filesystem::path &path);

// The same for a file of that mode that is not a regular one.
std::string NotRegularReason(mode_t mode);

// Throws InputFileError unless the path names a directory that can be listed.
void CheckInputDirectory(const std::filesystem::path &path);

}  // namespace input_files
