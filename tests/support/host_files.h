// Host-side access to the files of a simulated volume's directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trevok_test {

// A fresh, empty host directory under the test's temporary directory, removed
// when the object goes.
class TempDirectory {
 public:
  explicit TempDirectory(std::string_view name = "volume");
  ~TempDirectory();
  TempDirectory(const TempDirectory &) = delete;
  TempDirectory &operator=(const TempDirectory &) = delete;
  const std::filesystem::path &Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole content of a host file; nullopt when it does not exist.
std::optional<std::string> ReadHostFile(const std::filesystem::path &path);
// Creates or replaces a host file (parent directories included).
void WriteHostFile(const std::filesystem::path &path, std::string_view content);

}  // namespace trevok_test
