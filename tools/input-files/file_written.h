// Where a write to a path goes. The writer follows the path's symbolic links
// itself, name by name, so that a link to a file not made yet is written
// through; it applies the system's rule for links in shared folders itself,
// to every link along the path, and refuses a link that leads to no name at
// all. A link of /proc (/proc/self/fd/N, /proc/self/cwd) is followed by the
// system, to what it holds, never by the text it reads as. The folder found
// is held open as it was judged: everything decided about the path is
// decided from it, and the write goes to that folder whatever the path comes
// to name meanwhile.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "descriptor.h"

namespace input_files {

struct Destination {
  // Where the path leads, as text, for messages only: the file written; on
  // a refusal without a reason, as far as it was followed (a missing
  // folder's name stays in it).
  std::filesystem::path file;
  Descriptor folder;                 // file's folder, opened as a path only; none when refused
  std::string name;                  // file's name in it
  std::optional<struct stat> found;  // what the name names, not followed; none for a new file
  int error = 0;                     // the errno of a refusal, for a write's caller
  std::string reason;                // why, in a check's words, for a refusal of the writer's own
};

// The file a write to the path replaces: every link along the path followed
// (a relative target from its link's folder, ".." after a link from the
// link's target, as the system does), the last name's target need not exist
// yet. Refused: a path longer than the system takes (ENAMETOOLONG), a
// missing folder along the path (ENOENT), a file used as a folder (ENOTDIR),
// too many links (ELOOP), a path that names a folder (EISDIR), and, with a
// reason, a name ending in '/' that names nothing (ENOENT), another user's
// link in a shared sticky folder, OUT's own name or a folder along its path
// (EACCES), and a link of /proc to a file that no folder names: a deleted
// file's or a memfd's /proc/self/fd/N (ENOENT).
Destination FindDestination(const std::filesystem::path &path);

}  // namespace input_files
