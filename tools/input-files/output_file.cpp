#include "input_files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "input_files/input_files.h"

namespace input_files {

namespace {

namespace fs = std::filesystem;

// The file written: a symbolic link is written through, as any writer does,
// so that a link to an input means that input itself.
fs::path FileNamed(const fs::path &path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path resolved = fs::canonical(path, ec);
  return ec ? path : resolved;
}

// Writes a new file whole. It is opened without waiting (a FIFO put under the
// name fails instead of blocking for a reader), and removed again when a
// write or the close fails, so that no cut file passes for a whole one.
int WriteWholeFile(const fs::path &path, std::span<const uint8_t> bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return errno;
  int error = 0;
  for (size_t written = 0; written < bytes.size() && error == 0;) {
    const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
    if (put > 0)
      written += static_cast<size_t>(put);
    else if (put == 0)
      error = EIO;
    else if (errno != EINTR)
      error = errno;
  }
  // The close has its own result: a delayed write error shows only there.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) unlink(path.c_str());
  return error;
}

// A new file of its own beside the target: no other file is overwritten,
// and two runs never share one. Returns 0, or the errno.
int MakeTemporaryBeside(const fs::path &file, fs::path &temporary) {
  std::string name = file.string() + ".XXXXXX.tmp";
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return errno;
  close(fd);
  temporary = name;
  return 0;
}

// An existing file's permissions, or those any new file gets.
mode_t PermissionsFor(const fs::path &file) {
  struct stat status {};
  if (stat(file.c_str(), &status) == 0) return status.st_mode & 0777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void CheckOutputFile(const fs::path &path) {
  if (path.empty()) throw InputFileError(ShownPath(path) + ": empty file name");
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) throw InputFileError(CannotBeWritten(path, errno));
  } else {
    if (const std::optional<std::string> why = NotRegularFile(path)) throw InputFileError(ShownPath(path) + ": " + *why);
    // The system's answer, as an open for writing would give it (root may
    // write a read-only file).
    if (access(path.c_str(), W_OK) != 0) throw InputFileError(CannotBeWritten(path, errno));
  }
  // The temporary and the rename need the folder, for an existing file too.
  fs::path folder = FileNamed(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    throw InputFileError(ShownPath(path) + ": cannot be written (its folder " + folder.string() + ": " +
                         std::strerror(errno) + ")");
}

std::string CannotBeWritten(const fs::path &path, int error) {
  return ShownPath(path) + ": cannot be written (" + std::strerror(error) + ")";
}

int ReplaceWholeFile(const fs::path &path, std::span<const uint8_t> bytes) {
  const fs::path file = FileNamed(path);
  fs::path temporary;
  if (const int error = MakeTemporaryBeside(file, temporary)) return error;
  if (const int error = WriteWholeFile(temporary, bytes)) return error;
  // A read-only file that root may replace stays read-only, a private one private.
  if (chmod(temporary.c_str(), PermissionsFor(file)) != 0 || std::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return error;
  }
  return 0;
}

}  // namespace input_files
