// The one way the host tools write a file they were asked for: OUT is checked
// before any input is read, then replaced whole by way of a new temporary
// beside it, so that a refused or failed run leaves it as it was (also when
// it is one of the tool's inputs), and a crash leaves the old file or the
// new one, never a cut or empty one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace input_files {

// OUT as the check found it: the file a write to it would replace, if one
// exists yet.
class CheckedOutput {
 public:
  CheckedOutput() = default;
  CheckedOutput(dev_t device, ino_t inode) : file_(std::pair(device, inode)) {}

  // Whether the input, as a read opens it, is that file: a tool that wrote
  // OUT would destroy its own input.
  bool Replaces(const std::filesystem::path &input) const;

 private:
  std::optional<std::pair<dev_t, ino_t>> file_;
};

// Throws InputFileError ("PATH: reason") for an OUT that could not be
// replaced: an empty name, anything but a regular file, a file this user may
// not write, a path through a file, a name the file system does not take, a
// file in a sticky folder this user may not replace, or a folder where the
// temporary cannot be made (named, as the file itself may well be
// writable; a removed folder held open is missing). A path that names
// nothing yet passes when its folder is writable, but not a name ending in
// '/'. Through a symbolic link it is the link's target (existing or not) and
// that target's folder that are checked; refused, with the reason: another
// user's link in a sticky folder others may write (unless the folder is
// theirs), as OUT's own name or a folder anywhere along its path, and a link
// to a file that no folder names (a deleted file's or a memfd's
// /proc/self/fd/N). All of it is judged on what one walk of the path found
// (the folder it holds open, the name in it), never on the path's text again.
CheckedOutput CheckOutputFile(const std::filesystem::path &path);

// "PATH: cannot be written (Permission denied)", for the errno of a write.
std::string CannotBeWritten(const std::filesystem::path &path, int error);

// Replaces the file the path names (through symbolic links, their target,
// the links staying links, followed and judged as CheckOutputFile does, so
// that a link put in OUT's place or in a folder's after the check is judged
// too, and the folder judged is the one written in) with the bytes. The new
// file is made beside it under a short name of its own, written, given the
// old file's permission bits and (where this user may set them) its owner
// and group, or those any new file gets, and synced before it takes the old
// one's name; the folder is synced after, unless this user may not list it
// (a drop folder, which is written all the same). Returns 0, or the errno of
// the failure, for the caller's own message: the file is then left as it was
// and the temporary removed, also for a file-size limit (EFBIG; SIGXFSZ is
// ignored while writing). An error in syncing the folder after the rename is
// still returned, the file then replaced but perhaps not yet on disk. INT,
// TERM, HUP and QUIT are held from before the temporary is made until it is
// renamed or removed: one that comes meanwhile ends the process then, with
// nothing left behind.
int ReplaceWholeFile(const std::filesystem::path &path, std::span<const uint8_t> bytes);

}  // namespace input_files
