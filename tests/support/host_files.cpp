/*
 * Host-side helpers for tests: uniquely named temporary directories that are removed on
 * destruction, whole-file reads and writes, a relative listing of a tree, and a FIFO plus a
 * listening socket kept for the object's lifetime.
 */
#include "support/host_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace trevok_test {

namespace fs = std::filesystem;

TempDirectory::TempDirectory(std::string_view name) {
  const auto *info = testing::UnitTest::GetInstance()->current_test_info();
  std::ostringstream unique;
  // The suite, test name and process id keep the directories of concurrent tests and processes
  // apart, and the name argument separates several directories within one test.
  unique << "trevok-" << (info ? info->test_suite_name() : "test") << "-" << (info ? info->name() : "") << "-"
         << getpid() << "-" << name;
  std::string leaf = unique.str();
  // Parameterized test names contain '/', which would otherwise add directory levels.
  for (char &c : leaf)
    if (c == '/') c = '_';
  path_ = fs::temp_directory_path() / leaf;
  // Anything left under the same name is cleared first, so the directory starts empty.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDirectory::~TempDirectory() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::set<std::string> NamesUnder(const fs::path &folder) {
  std::set<std::string> names;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

std::optional<std::string> ReadHostFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;  // in blocks: a byte at a time takes a second for a ROM under the sanitizers
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void WriteHostFile(const fs::path &path, std::string_view content) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

SpecialFiles::SpecialFiles(const fs::path &fifo, const fs::path &socketPath) {
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
  socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  EXPECT_LT(socketPath.string().size(), sizeof address.sun_path) << socketPath;
  // At most the size of sun_path minus one bytes are copied into the zeroed address, so the path
  // stays terminated.
  socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(bind(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0) << socketPath;
  EXPECT_EQ(listen(socket_, 1), 0);
}

SpecialFiles::~SpecialFiles() { close(socket_); }

}  // namespace trevok_test
