#include "image_slots/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "input_files/input_files.h"

namespace image_slots {
namespace {

namespace fs = std::filesystem;

// The file written: a symbolic link is written through, as any writer does,
// so that a link to IN.efi means IN.efi itself.
fs::path fileNamed(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path resolved = fs::canonical(path, ec);
  return ec ? path : resolved;
}

// A new file of its own beside the target: no other file is overwritten,
// and two runs never share one. Returns 0, or the errno.
int makeTemporaryBeside(const fs::path& file, fs::path& temporary) {
  std::string name = file.string() + ".XXXXXX.tmp";
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return errno;
  close(fd);
  temporary = name;
  return 0;
}

// An existing file's permissions, or those any new file gets.
mode_t permissionsFor(const fs::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) == 0) return status.st_mode & 0777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void checkOutputFile(const fs::path& path) {
  input_files::CheckOutputFile(path);
  // The temporary and the rename need the folder, for an existing OUT too;
  // it is named, as the file itself may well be writable.
  fs::path folder = fileNamed(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    throw input_files::InputFileError(input_files::ShownPath(path) + ": cannot be written (its folder " +
                                      folder.string() + ": " + std::strerror(errno) + ")");
  }
}

int replaceOutputFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const fs::path file = fileNamed(path);
  fs::path temporary;
  if (const int error = makeTemporaryBeside(file, temporary)) return error;
  if (const int error = input_files::WriteWholeFile(temporary, bytes)) return error;
  // A read-only file that root may replace stays read-only, a private one private.
  if (chmod(temporary.c_str(), permissionsFor(file)) != 0 || std::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return error;
  }
  return 0;
}

}  // namespace image_slots
