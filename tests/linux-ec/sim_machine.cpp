/*
 * Backs the tests by running Dravin64Main in-process, with every port access, sleep and shell
 * command of its Machine sent through SimMachine to the caller's simulated EC, and with stdout and
 * stderr collected in memory streams. The simulated EC and its event log belong to the caller, so
 * they outlive each run. TempDir makes a scratch directory with mkdtemp, holds the image files,
 * and removes them recursively. MakeImage builds test images, and Padded gives the flash contents
 * expected after a write.
 */
#include "sim_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "dravin64/flash_geometry.h"
#include "dravin64/run.h"

namespace ec_test {
// open_memstream allocates and grows the buffer itself. data_ and size_ are only final once the
// stream is flushed or closed.
CapturedStream::CapturedStream() : file_(open_memstream(&data_, &size_)) {
  if (file_ == nullptr) throw std::runtime_error("open_memstream failed");
}

// If Take was never called, the stream is still open. The buffer belongs to the caller either way
// and must be freed.
CapturedStream::~CapturedStream() {
  if (file_ != nullptr) std::fclose(file_);
  std::free(data_);
}

// Closing first makes data_ and size_ final. After this, file() returns null, so Take is meant to
// be called once.
std::string CapturedStream::Take() {
  std::fclose(file_);
  file_ = nullptr;
  return std::string(data_, size_);
}

// argv points into words, so words must outlive the call. argc counts the program name but not the
// closing null pointer.
RunResult RunDravin64(sim_ec::EcMachine& sim, const std::vector<std::string>& args) {
  std::vector<std::string> words{"dravin64"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  SimMachine machine(sim);
  CapturedStream out, err;
  RunResult result;
  result.exit_code = dravin64::Dravin64Main(static_cast<int>(words.size()), argv.data(), machine,
                                            out.file(), err.file());
  // The streams are read only after Dravin64Main has returned, so everything it printed is
  // included.
  result.out = out.Take();
  result.err = err.Take();
  return result;
}

TempDir::TempDir() {
  // mkdtemp replaces XXXXXX in place, which is why pattern is copied into path_ only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "dravin64-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const std::string file_path = path_ + "/" + name;
  std::FILE* file = std::fopen(file_path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + file_path);
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (written != bytes.size()) throw std::runtime_error("cannot write " + file_path);
  return file_path;
}

std::vector<uint8_t> MakeImage(size_t size) {
  std::vector<uint8_t> image(size);
  // Examples: byte 0 is 1, byte 1 is 8, and byte 251 is (1757 + 1 + 1) mod 256 = 223.
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 251 + 1);
  return image;
}

std::vector<uint8_t> Padded(std::vector<uint8_t> image) {
  // The image is rounded up to whole blocks and padded with FFh, the erased value, which is what
  // the flash holds past the image.
  image.resize(static_cast<size_t>(dravin64::BlocksOf(image.size())) * dravin64::kBlockSize, 0xFF);
  return image;
}

}  // namespace ec_test
