#include "file_written.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <utility>

namespace input_files {

namespace {

namespace fs = std::filesystem;

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

constexpr char kNoFolderNames[] = "it leads to a file that no folder names: a deleted file, or one never named";

// In a sticky folder others may write (as /tmp), a link is followed only
// when it is this user's or the folder owner's, as the system's protected
// links have it, whatever its setting: another user's link there could lead
// this user's write to any file of theirs, or into any folder.
bool IsOthersLinkInSharedFolder(int folder, const struct stat &link) {
  struct stat status {};
  if (fstat(folder, &status) != 0) return false;
  const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != geteuid() && link.st_uid != status.st_uid;
}

// The links of /proc lead to what the kernel holds (an open file, a working
// folder), which their text only describes: "/x/dir (deleted)" for a removed
// folder names another one, or none, and the text of a folder this user
// could not reach by name leads nowhere.
bool IsProcLink(int link) {
  struct statfs system {};
  return fstatfs(link, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The text of the link open as a path only: the very link that was judged.
int ReadLink(int link, std::string &target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = readlinkat(link, "", text.data(), text.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      target = std::move(text);
      return target.empty() ? ENOENT : 0;
    }
    text.resize(text.size() * 2);
  }
}

// The names of a path, in order: no empty ones, "." and ".." kept.
std::deque<std::string> NamesOf(const std::string &path) {
  std::deque<std::string> names;
  for (size_t start = 0; start < path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool IsSameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Follows a path name by name from the folder it starts in, each folder held
// open as a path only, each link judged and read through its own descriptor.
class Walk {
 public:
  explicit Walk(const fs::path &path) : path_(path), wantsFolder_(path.native().ends_with('/')) {}

  Destination Run() {
    Destination destination = Follow();
    // The name a /proc link's text gave for its file is not where that file
    // is (a deleted file's, a memfd's, a pipe's) or cannot be reached.
    if (held_ && destination.reason.empty() && (destination.error == ENOENT || destination.error == ENOTDIR))
      return {.error = ENOENT, .reason = kNoFolderNames};
    return destination;
  }

 private:
  Destination Follow() {
    const std::string &text = path_.native();
    if (text.empty()) return {.error = ENOENT};
    if (text.size() >= PATH_MAX) return {.file = path_, .error = ENAMETOOLONG};
    if (const int error = Restart(text)) return {.error = error};
    for (int links = 0;;) {
      if (names_.empty()) return {.file = at_, .error = EISDIR};  // "/", "." or "a/..": a folder
      const std::string name = names_.front();
      names_.pop_front();
      if (name == ".") continue;
      if (name == "..") {
        if (const int error = Up()) return {.file = Rest(name), .error = error};
        continue;
      }
      const bool last = names_.empty();
      Descriptor entry(openat(folder_.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat status {};
      if (entry.fd() < 0 || fstat(entry.fd(), &status) != 0) {
        if (const int error = errno; error != ENOENT || !last) return {.file = Rest(name), .error = error};
        if (wantsFolder_)
          return {.file = at_ / name / "",
                  .error = ENOENT,
                  .reason = LeadsTo(at_ / name / "") +
                            "a name that ends in '/' names a folder, and there is no such folder"};
        return Found(name, std::nullopt);  // a new file
      }
      if (S_ISLNK(status.st_mode)) {
        if (++links > kMaxLinks) return {.file = Rest(name), .error = ELOOP};
        if (IsOthersLinkInSharedFolder(folder_.fd(), status))
          return {.error = EACCES,
                  .reason = (last ? LeadsTo(at_ / name) : "it leads through " + (at_ / name).string() + ", ") +
                            "another user's link in a sticky folder others may write: not followed"};
        std::string target;
        if (const int error = ReadLink(entry.fd(), target)) return {.file = Rest(name), .error = error};
        if (IsProcLink(entry.fd())) {
          if (const int error = FollowProcLink(name, target, last)) return {.file = Rest(name), .error = error};
          continue;
        }
        if (last && target.ends_with('/')) wantsFolder_ = true;
        if (const int error = Restart(target)) return {.file = Rest(name), .error = error};
        continue;
      }
      if (!last) {
        if (!S_ISDIR(status.st_mode)) return {.file = Rest(name), .error = ENOTDIR};
        folder_ = std::move(entry);
        at_ /= name;
        continue;
      }
      if (wantsFolder_) return {.file = at_ / name / "", .error = S_ISDIR(status.st_mode) ? EISDIR : ENOTDIR};
      return Found(name, status);  // an existing file; the check and the write say what else it may be
    }
  }

  // Puts the names of a path (the one given, a link's target) before those
  // still to follow; an absolute one starts again from the top folder.
  int Restart(const std::string &path) {
    if (path.starts_with('/')) {
      folder_ = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      at_ = "/";
    } else if (folder_.fd() < 0) {
      folder_ = Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (folder_.fd() < 0) return errno;
    const std::deque<std::string> names = NamesOf(path);
    names_.insert(names_.begin(), names.begin(), names.end());
    return 0;
  }

  // A link of /proc, followed by the system to what it holds. A folder is
  // then the folder reached, its text kept for messages only. A file has to
  // be found by a name, for the new file to take it: its text is followed
  // as any link's, and the file found there must be the one held.
  int FollowProcLink(const std::string &name, const std::string &target, bool last) {
    Descriptor held(openat(folder_.fd(), name.c_str(), O_PATH | O_CLOEXEC));
    struct stat status {};
    if (held.fd() < 0 || fstat(held.fd(), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) {
      folder_ = std::move(held);
      at_ = target.starts_with('/') ? fs::path(target) : at_ / target;
      return 0;
    }
    if (!last || wantsFolder_) return ENOTDIR;
    held_ = status;
    return Restart(target);
  }

  // The folder's own parent, as the system takes "..": the folder holds no
  // link, so its path loses its last name (at the top, the top stays).
  int Up() {
    Descriptor up(openat(folder_.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (up.fd() < 0) return errno;
    folder_ = std::move(up);
    if (at_.empty() || at_.filename() == "..")
      at_ /= "..";
    else if (at_ != at_.root_path())
      at_ = at_.parent_path();
    return 0;
  }

  // The start of a reason about where the path leads: nothing for the path
  // itself, "it leads to FILE, " for a name its links lead to.
  std::string LeadsTo(const fs::path &file) const {
    return file.lexically_normal() == path_.lexically_normal() ? "" : "it leads to " + file.string() + ", ";
  }

  // The path from the name not followed on, for a refusal's folder.
  fs::path Rest(const std::string &name) const {
    fs::path rest = at_ / name;
    for (const std::string &next : names_) rest /= next;
    return rest;
  }

  // The end of the path: the name in the folder reached, unless a /proc link
  // holds a file that this name is not.
  Destination Found(const std::string &name, const std::optional<struct stat> &status) {
    if (held_ && (!status || !IsSameFile(*status, *held_))) return {.error = ENOENT, .reason = kNoFolderNames};
    return {.file = at_ / name, .folder = std::move(folder_), .name = name, .found = status};
  }

  const fs::path &path_;
  bool wantsFolder_;                 // the last name must be a folder: the path or its last link ends in '/'
  std::deque<std::string> names_;    // still to follow
  Descriptor folder_;                // the folder reached
  fs::path at_;                      // its path, "" for the current folder: for messages only
  std::optional<struct stat> held_;  // the file a /proc link at the end holds
};

}  // namespace

Destination FindDestination(const fs::path &path) { return Walk(path).Run(); }

}  // namespace input_files
