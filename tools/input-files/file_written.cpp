#include "file_written.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "input_files/output_file.h"

namespace input_files {

namespace {

namespace fs = std::filesystem;

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

// In a sticky folder others may write (as /tmp), a link is followed only
// when it is this user's or the folder owner's, as the system's protected
// links have it, whatever its setting: another user's link there could lead
// this user's write to any file of theirs.
bool IsOthersLinkInSharedFolder(const fs::path &link, const struct stat &status) {
  struct stat folder {};
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && status.st_uid != geteuid() && status.st_uid != folder.st_uid;
}

// The start of a reason about where the path leads: nothing for the path
// itself, "it leads to FILE, " for a name its links lead to.
std::string LeadsTo(const fs::path &path, const fs::path &file) {
  return file == path ? "" : "it leads to " + file.string() + ", ";
}

// Whether the file the system reaches through the path, if any, is the one
// at the end of the links followed by hand. The link to a file that no
// folder names (a deleted file's or a memfd's /proc/self/fd/N) reads as a
// name ("/tmp/f (deleted)") that is not that file's.
bool ReachesTheSameFile(const fs::path &path, const fs::path &file) {
  struct stat reached {};
  if (stat(path.c_str(), &reached) != 0) return true;  // nothing there yet, or the write's own calls say why
  struct stat found {};
  return lstat(file.c_str(), &found) == 0 && found.st_dev == reached.st_dev && found.st_ino == reached.st_ino;
}

}  // namespace

Destination FindDestination(const fs::path &path) {
  fs::path current = path;
  for (int links = 0;; ++links) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) return {.error = errno};
      if (current.filename().empty())
        return {.error = ENOENT,
                .reason = LeadsTo(path, current) + "a name that ends in '/' names a folder, and there is no such folder"};
      break;
    }
    if (!S_ISLNK(status.st_mode)) break;
    if (links == kMaxLinks) return {.error = ELOOP};
    if (IsOthersLinkInSharedFolder(current, status))
      return {.error = EACCES,
              .reason = LeadsTo(path, current) + "another user's link in a sticky folder others may write: not followed"};
    std::error_code ec;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return {.error = ec.value()};
    current = current.parent_path() / target;
  }
  if (current.filename().empty()) return {.error = EISDIR};
  if (!ReachesTheSameFile(path, current))
    return {.error = ENOENT, .reason = "it leads to a file that no folder names: a deleted file, or one never named"};
  return {.file = current};
}

fs::path FolderOf(const fs::path &file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

}  // namespace input_files
