// Whether two paths name one file, for a tool that must not write over one
// of its own inputs.
#pragma once

#include <filesystem>

namespace input_files {

// True when both paths name one existing file: the same path, a symbolic link
// to it, or a hard link (one device and inode, links followed). A path that
// names nothing, or cannot be looked at, is no other file's name: its reader
// or writer says what is wrong with it.
bool IsSameFile(const std::filesystem::path &a, const std::filesystem::path &b);

}  // namespace input_files
