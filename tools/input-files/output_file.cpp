#include "input_files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "file_written.h"
#include "input_files/input_files.h"

namespace input_files {

namespace {

namespace fs = std::filesystem;

// The folder a file is in: "." for a bare name.
fs::path FolderOf(const fs::path &file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// In a sticky folder (as /tmp) only the file's owner, the folder's or root
// may replace a file, whoever may write to it.
bool StickyFolderKeeps(const struct stat &folder, const struct stat &file) {
  if ((folder.st_mode & S_ISVTX) == 0) return false;
  const uid_t user = geteuid();
  return user != 0 && user != file.st_uid && user != folder.st_uid;
}

// Why this user could not make a file in the folder (status: its own), or
// "": a removed folder still held open (a /proc link's) takes none, as the
// system says.
std::string FolderRefuses(int folder, const struct stat &status) {
  if (status.st_nlink == 0) return std::strerror(ENOENT) + std::string("; it was removed while held open");
  return faccessat(folder, ".", W_OK | X_OK, 0) == 0 ? "" : std::strerror(errno);
}

// What the new file takes over from the one it replaces.
struct Attributes {
  mode_t mode;
  std::optional<std::pair<uid_t, gid_t>> owner;  // none for a new file
};

// An existing file's permission bits and owner, or the permissions any new
// file gets (also in place of anything but a regular file: a link put there
// meanwhile has rwxrwxrwx).
Attributes AttributesFor(const std::optional<struct stat> &found) {
  if (found && S_ISREG(found->st_mode)) return {found->st_mode & 0777, std::pair(found->st_uid, found->st_gid)};
  const mode_t mask = umask(0);
  umask(mask);
  return {0666 & ~mask, std::nullopt};
}

// Gives the file the owner and group of the one it replaces, as far as this
// user may: root both, anyone else a group they are in. EINVAL is an owner
// this user namespace cannot name.
int KeepOwner(int fd, const Attributes &attributes) {
  if (!attributes.owner) return 0;
  const auto [user, group] = *attributes.owner;
  if (fchown(fd, user, group) == 0) return 0;
  if (errno != EPERM && errno != EINVAL) return errno;
  if (fchown(fd, static_cast<uid_t>(-1), group) == 0 || errno == EPERM || errno == EINVAL) return 0;
  return errno;
}

// While it lives, a write past the file-size limit fails with EFBIG instead
// of killing the process, which would leave the temporary behind.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous_);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored &) = delete;
  FileSizeSignalIgnored &operator=(const FileSizeSignalIgnored &) = delete;

 private:
  struct sigaction previous_ {};
};

// While it lives, INT, TERM, HUP and QUIT wait: one that comes while the
// temporary exists ends the process only once the temporary has become OUT
// or is gone, so that no interrupt leaves it behind.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeld(const InterruptsHeld &) = delete;
  InterruptsHeld &operator=(const InterruptsHeld &) = delete;

 private:
  sigset_t previous_{};
};

// The folder of the file replaced, open for the whole replacement: the
// temporary is made, renamed and synced in the one folder the path was
// judged to lead to, however the path to it changes meanwhile. A folder this
// user may write and search but not list (a drop folder) stays open as a
// path only: enough to make and rename a file in it, not to sync it.
class Folder {
 public:
  explicit Folder(Descriptor &&pathOnly) : fd_(openat(pathOnly.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    error_ = fd_.fd() >= 0 ? 0 : errno;
    if (error_ != EACCES) return;
    fd_ = std::move(pathOnly);
    pathOnly_ = true;
    error_ = 0;
  }
  int fd() const { return fd_.fd(); }
  int error() const { return error_; }

  // So that a rename in it survives a crash, where this user may sync it
  // (the new file's data was synced before the rename in any case). EINVAL
  // is a file system that does not sync folders.
  int Sync() const { return pathOnly_ || fsync(fd()) == 0 || errno == EINVAL ? 0 : errno; }

 private:
  Descriptor fd_;
  int error_ = 0;
  bool pathOnly_ = false;
};

// A new file of its own in the folder, written and set up through the one
// descriptor it was created with, and removed again unless it took the name
// of the file it replaces. Its name is short and of fixed length, so that any
// name the folder takes for that file leaves room for it.
class Temporary {
 public:
  explicit Temporary(const Folder &folder) : folder_(folder.fd()) {}
  ~Temporary() {
    if (fd_ >= 0) close(fd_);
    if (!name_.empty() && !renamed_) unlinkat(folder_, name_.c_str(), 0);
  }
  Temporary(const Temporary &) = delete;
  Temporary &operator=(const Temporary &) = delete;

  int Create() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name;
      if (const int error = RandomName(name)) return error;
      fd_ = openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
      if (fd_ >= 0) {
        name_ = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int Write(std::span<const uint8_t> bytes) const {
    const FileSizeSignalIgnored ignored;
    for (size_t written = 0; written < bytes.size();) {
      const ssize_t put = write(fd_, bytes.data() + written, bytes.size() - written);
      if (put > 0)
        written += static_cast<size_t>(put);
      else if (put == 0)
        return EIO;
      else if (errno != EINTR)
        return errno;
    }
    return 0;
  }

  // Owner before mode: a change of owner may clear mode bits. The data is
  // on disk before the file takes the old one's name.
  int Seal(const Attributes &attributes) {
    if (const int error = KeepOwner(fd_, attributes)) return error;
    if (fchmod(fd_, attributes.mode) != 0 || fsync(fd_) != 0) return errno;
    const int closed = close(fd_);
    fd_ = -1;
    return closed == 0 ? 0 : errno;
  }

  int RenameOnto(const std::string &name) {
    if (renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

 private:
  // ".new-" and ten random letters or digits, ".tmp".
  static int RandomName(std::string &name) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[10];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return errno ? errno : EIO;
    name = ".new-";
    for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    name += ".tmp";
    return 0;
  }

  int folder_;
  int fd_ = -1;
  std::string name_;
  bool renamed_ = false;
};

}  // namespace

CheckedOutput CheckOutputFile(const fs::path &path) {
  if (path.empty()) throw InputFileError(ShownPath(path) + ": empty file name");
  // Where the path leads comes first: whether the system itself would
  // follow a link the writer refuses depends on its settings.
  const Destination destination = FindDestination(path);
  if (!destination.reason.empty())
    throw InputFileError(ShownPath(path) + ": cannot be written (" + destination.reason + ")");
  // The temporary and the rename need the folder of the file that is
  // written, for an existing file too, and for a link the target's: named
  // when it is missing or not this user's to write.
  auto folderRefused = [&](const std::string &why) {
    return InputFileError(ShownPath(path) + ": cannot be written (its folder " + FolderOf(destination.file).string() +
                          ": " + why + ")");
  };
  if (destination.error == ENOENT) throw folderRefused(std::strerror(ENOENT));
  if (destination.error == EISDIR) throw InputFileError(ShownPath(path) + ": " + NotRegularReason(S_IFDIR));
  if (destination.error != 0) throw InputFileError(CannotBeWritten(path, destination.error));
  const int folder = destination.folder.fd();
  const std::optional<struct stat> &found = destination.found;
  if (found) {
    if (!S_ISREG(found->st_mode)) throw InputFileError(ShownPath(path) + ": " + NotRegularReason(found->st_mode));
    // The system's answer, as an open for writing would give it (root may
    // write a read-only file).
    if (faccessat(folder, destination.name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
      throw InputFileError(CannotBeWritten(path, errno));
  }
  struct stat folderStatus {};
  if (fstat(folder, &folderStatus) != 0) throw folderRefused(std::strerror(errno));
  if (const std::string why = FolderRefuses(folder, folderStatus); !why.empty()) throw folderRefused(why);
  if (found && StickyFolderKeeps(folderStatus, *found)) throw InputFileError(CannotBeWritten(path, EPERM));
  return found ? CheckedOutput(found->st_dev, found->st_ino) : CheckedOutput();
}

bool CheckedOutput::Replaces(const fs::path &input) const {
  struct stat status {};
  return file_ && stat(input.c_str(), &status) == 0 && status.st_dev == file_->first && status.st_ino == file_->second;
}

std::string CannotBeWritten(const fs::path &path, int error) {
  return ShownPath(path) + ": cannot be written (" + std::strerror(error) + ")";
}

int ReplaceWholeFile(const fs::path &path, std::span<const uint8_t> bytes) {
  Destination destination = FindDestination(path);
  if (destination.error != 0) return destination.error;
  const Folder folder(std::move(destination.folder));
  if (folder.error() != 0) return folder.error();
  const std::string &name = destination.name;
  const Attributes attributes = AttributesFor(destination.found);
  const InterruptsHeld held;  // made before the temporary, so released after its removal
  Temporary temporary(folder);
  if (const int error = temporary.Create()) return error;
  if (const int error = temporary.Write(bytes)) return error;
  if (const int error = temporary.Seal(attributes)) return error;
  if (const int error = temporary.RenameOnto(name)) return error;
  return folder.Sync();
}

}  // namespace input_files
