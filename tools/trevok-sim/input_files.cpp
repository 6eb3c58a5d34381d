/*
 * Reads input files and checks input directories with POSIX calls. Every refusal becomes an
 * InputFileError whose text is the shown path, a colon and the reason. ReadInputFile opens, stats
 * and reads in 64 KiB chunks, holding the descriptor in a guard that closes it on each return or
 * throw. CheckInputDirectory stats the path and then tries to open its listing.
 */
#include "input_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simtool {

namespace {

[[noreturn]] void Refuse(const std::filesystem::path &path, const std::string &reason) {
  throw InputFileError(ShownPath(path) + ": " + reason);
}

std::string SystemReason(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// An empty path would print as nothing, so it is shown as two quote marks.
std::string ShownPath(const std::filesystem::path &path) { return path.empty() ? "\"\"" : path.string(); }

std::vector<uint8_t> ReadInputFile(const std::filesystem::path &path, uint64_t maxBytes) {
  if (path.empty()) Refuse(path, "empty file name");
  // O_CLOEXEC keeps the descriptor from passing to processes this one executes.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) Refuse(path, SystemReason(errno));
  struct stat status {};
  if (fstat(file.get(), &status) != 0) Refuse(path, SystemReason(errno));
  // A read-only open of a directory succeeds on POSIX, so the file type is tested after fstat.
  if (S_ISDIR(status.st_mode)) Refuse(path, "is a directory, not a file");
  auto tooLarge = [&](const std::string &size) {
    Refuse(path, "too large (" + size + " bytes; this use takes at most " + std::to_string(maxBytes) + ")");
  };
  // A regular file's size is known before reading; other files (pipes, and
  // /proc files that state 0) are read up to the limit.
  if (S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > maxBytes)
    tooLarge(std::to_string(status.st_size));
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  while (true) {
    const ssize_t got = read(file.get(), chunk, sizeof chunk);
    // A read interrupted by a signal is retried instead of being reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Refuse(path, SystemReason(errno));
    if (got == 0) break;
    // The limit is checked before the chunk is added, so at most maxBytes are ever held. With
    // maxBytes 100000, a pipe giving 65536 and then 65536 more bytes is refused on the second
    // chunk.
    if (bytes.size() + static_cast<uint64_t>(got) > maxBytes) tooLarge("over " + std::to_string(maxBytes));
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void CheckInputDirectory(const std::filesystem::path &path) {
  if (path.empty()) Refuse(path, "empty directory name");
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) Refuse(path, std::string("not a directory (") + std::strerror(errno) + ")");
  if (!S_ISDIR(status.st_mode)) Refuse(path, "not a directory");
  // stat alone does not show that the listing can be opened, so it is opened and closed at once.
  DIR *listing = opendir(path.c_str());
  if (listing == nullptr) Refuse(path, SystemReason(errno));
  closedir(listing);
}

}  // namespace simtool
