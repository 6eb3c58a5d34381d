#include "image_slots/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

fs::path temporaryFor(const fs::path& file) {
  fs::path temporary = file;
  temporary += ".tmp";
  return temporary;
}

}  // namespace

void checkOutputFile(const fs::path& path) {
  input_files::CheckOutputFile(path);
  // The temporary and the rename need the folder, for an existing OUT too.
  // The folder is named: the file itself may be writable.
  fs::path folder = fileNamed(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    throw input_files::InputFileError(input_files::ShownPath(path) + ": cannot be written (its folder " +
                                      folder.string() + ": " + std::strerror(errno) + ")");
  }
}

int replaceOutputFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const fs::path file = fileNamed(path);
  const fs::path temporary = temporaryFor(file);
  if (const int error = input_files::WriteWholeFile(temporary, bytes)) return error;
  auto fail = [&temporary](int error) {
    unlink(temporary.c_str());
    return error;
  };
  // A read-only file that root may replace stays read-only, a private one private.
  struct stat status {};
  if (stat(file.c_str(), &status) == 0 && chmod(temporary.c_str(), status.st_mode & 0777) != 0) return fail(errno);
  if (std::rename(temporary.c_str(), file.c_str()) != 0) return fail(errno);
  return 0;
}

}  // namespace image_slots
