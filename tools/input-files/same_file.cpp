/*
 * Compares two paths by device and inode through std::filesystem::equivalent, errors counting as
 * different.
 */
#include "input_files/same_file.h"

#include <system_error>

namespace input_files {

bool IsSameFile(const std::filesystem::path &a, const std::filesystem::path &b) {
  std::error_code unused;
  return std::filesystem::equivalent(a, b, unused);
}

}  // namespace input_files
