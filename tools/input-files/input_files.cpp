#include "input_files/input_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "descriptor.h"

namespace input_files {

namespace {

[[noreturn]] void Refuse(const std::filesystem::path &path, const std::string &reason) {
  throw InputFileError(ShownPath(path) + ": " + reason);
}

std::string SystemReason(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

// What a file that is not a regular one is: "a FIFO".
const char *KindOf(mode_t mode) {
  return S_ISDIR(mode)    ? "a directory"
         : S_ISFIFO(mode) ? "a FIFO"
         : S_ISSOCK(mode) ? "a socket"
         : S_ISCHR(mode)  ? "a character device"
         : S_ISBLK(mode)  ? "a block device"
                          : "a special file";
}

// The mode of what the path names when that is not a regular file.
std::optional<mode_t> NotRegularMode(const std::filesystem::path &path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  return status.st_mode;
}

}  // namespace

std::string ShownPath(const std::filesystem::path &path) { return path.empty() ? "\"\"" : path.string(); }

std::vector<uint8_t> ReadInputFile(const std::filesystem::path &path, uint64_t maxBytes) {
  if (path.empty()) Refuse(path, "empty file name");
  // A FIFO or a device could block the open or the reads for ever: only a
  // regular file is opened, and without waiting (the check is made again on
  // what was opened, in case the path changed in between).
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) Refuse(path, SystemReason(errno));
  if (!S_ISREG(status.st_mode)) Refuse(path, NotRegularReason(status.st_mode));
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.fd() < 0) Refuse(path, SystemReason(errno));
  if (fstat(file.fd(), &status) != 0) Refuse(path, SystemReason(errno));
  if (!S_ISREG(status.st_mode)) Refuse(path, NotRegularReason(status.st_mode));
  auto tooLarge = [&](const std::string &size) {
    Refuse(path, "too large (" + size + " bytes; this use takes at most " + std::to_string(maxBytes) + ")");
  };
  // The stated size is checked before reading; files that state less than
  // they hold (/proc files state 0) are still read only up to the limit.
  if (static_cast<uint64_t>(status.st_size) > maxBytes) tooLarge(std::to_string(status.st_size));
  // Read straight into a buffer of the stated size (one pass, no copies);
  // what a file holds past it (one that grew, or states 0) comes in chunks.
  std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size));
  size_t filled = 0;
  auto readInto = [&](uint8_t *to, size_t room) {
    while (true) {
      const ssize_t got = read(file.fd(), to, room);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) Refuse(path, SystemReason(errno));
    }
  };
  while (filled < bytes.size()) {
    const size_t got = readInto(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  uint8_t chunk[65536];
  while (const size_t got = readInto(chunk, sizeof chunk)) {
    if (bytes.size() + got > maxBytes) tooLarge("over " + std::to_string(maxBytes));
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory, not a file";
  return std::string("is ") + KindOf(mode) + ", not a regular file";
}

std::optional<std::string> NotRegularFile(const std::filesystem::path &path) {
  if (const std::optional<mode_t> mode = NotRegularMode(path)) return NotRegularReason(*mode);
  return std::nullopt;
}

void CheckInputDirectory(const std::filesystem::path &path) {
  if (path.empty()) Refuse(path, "empty directory name");
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) Refuse(path, std::string("not a directory (") + std::strerror(errno) + ")");
  if (!S_ISDIR(status.st_mode)) Refuse(path, "not a directory");
  DIR *listing = opendir(path.c_str());
  if (listing == nullptr) Refuse(path, SystemReason(errno));
  closedir(listing);
}

}  // namespace input_files
