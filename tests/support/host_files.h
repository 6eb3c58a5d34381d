// Host-side access to the files of a simulated volume's directory.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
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
// Every name under the folder, relative to it, links not followed: a file a
// run left behind (a temporary, whatever its name) shows here.
std::set<std::string> NamesUnder(const std::filesystem::path &folder);

// A FIFO and a listening socket at the paths given, for as long as the object
// lives: files that block a reader that opens or reads them plainly.
class SpecialFiles {
 public:
  SpecialFiles(const std::filesystem::path &fifo, const std::filesystem::path &socketPath);
  ~SpecialFiles();
  SpecialFiles(const SpecialFiles &) = delete;
  SpecialFiles &operator=(const SpecialFiles &) = delete;

 private:
  int socket_;
};

}  // namespace trevok_test
