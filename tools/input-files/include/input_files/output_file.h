// The one way the host tools write a file they were asked for: OUT is checked
// before any input is read, then replaced whole by way of a new temporary
// beside it, so that a refused or failed run leaves it as it was (also when
// it is one of the tool's inputs).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace input_files {

// Throws InputFileError ("PATH: reason") for an OUT that could not be
// replaced: an empty name, anything but a regular file, a file this user may
// not write, a path through a file, or a folder where the temporary cannot
// be made (named, as the file itself may well be writable). A path that names
// nothing yet passes when its folder is writable.
void CheckOutputFile(const std::filesystem::path &path);

// "PATH: cannot be written (Permission denied)", for the errno of a write.
std::string CannotBeWritten(const std::filesystem::path &path, int error);

// Replaces the file the path names (through a symbolic link, the file it
// points to) with the bytes, an existing file keeping its permissions. The
// temporary is opened without waiting and removed when a write, the close or
// the rename fails. Returns 0, or the errno of the failure, the file then
// left as it was, for the caller's own message.
int ReplaceWholeFile(const std::filesystem::path &path, std::span<const uint8_t> bytes);

}  // namespace input_files
