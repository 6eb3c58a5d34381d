// Where a write to a path goes. The writer follows symbolic links itself,
// so that a link to a file not made yet is written through; it then applies
// the system's rule for links in shared folders itself, and refuses a link
// that leads to no name at all.
#pragma once

#include <filesystem>
#include <string>

namespace input_files {

struct Destination {
  std::filesystem::path file;  // the end of the path's links; empty when refused
  int error = 0;               // the errno of a refusal, for a write's caller
  std::string reason;          // why, in a check's words, for a refusal of the writer's own
};

// The file a write to the path replaces: a chain of links followed to its
// target, which need not exist yet, a relative target taken from its link's
// folder. Refused: a chain too long (ELOOP), an existing folder's name ending
// in '/' (EISDIR), and, with a reason, a name ending in '/' that names
// nothing (ENOENT), another user's link in a shared sticky folder (EACCES),
// and a path the system follows to a file other than the one at the end of
// the chain (ENOENT): a deleted file's or a memfd's /proc/self/fd/N.
Destination FindDestination(const std::filesystem::path &path);

// The folder a file is in: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path &file);

}  // namespace input_files
