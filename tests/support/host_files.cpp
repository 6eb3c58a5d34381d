#include "support/host_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace trevok_test {

namespace fs = std::filesystem;

TempDirectory::TempDirectory(std::string_view name) {
  const auto *info = testing::UnitTest::GetInstance()->current_test_info();
  std::ostringstream unique;
  unique << "trevok-" << (info ? info->test_suite_name() : "test") << "-" << (info ? info->name() : "") << "-"
         << getpid() << "-" << name;
  std::string leaf = unique.str();
  for (char &c : leaf)
    if (c == '/') c = '_';
  path_ = fs::temp_directory_path() / leaf;
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::optional<std::string> ReadHostFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const fs::path &path, std::string_view content) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace trevok_test
