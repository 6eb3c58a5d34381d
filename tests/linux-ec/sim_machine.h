// dravin64's Machine served by the simulated EC machine, and a whole run of
// the program against it with its standard output and error captured.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dravin64/machine.h"
#include "sim_ec/ec_machine.h"

namespace ec_test {

class SimMachine final : public dravin64::Machine {
 public:
  explicit SimMachine(sim_ec::EcMachine& sim) : sim_(sim) {}
  int RequestPorts(uint16_t first, uint16_t count) override { return sim_.IoPerm(first, count); }
  uint8_t In(uint16_t port) override { return sim_.Inb(port); }
  void Out(uint16_t port, uint8_t value) override { sim_.Outb(port, value); }
  void SleepMicroseconds(uint32_t microseconds) override { sim_.Usleep(microseconds); }
  void SleepSeconds(uint32_t seconds) override { sim_.Sleep(seconds); }
  void RunShellCommand(const char* command) override { sim_.System(command); }

 private:
  sim_ec::EcMachine& sim_;
};

// A FILE* that collects what is written to it.
class CapturedStream {
 public:
  CapturedStream();
  ~CapturedStream();
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  std::FILE* file() { return file_; }
  // Closes the stream and returns what was written.
  std::string Take();

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs dravin64 with argv = {"dravin64", args...}.
RunResult RunDravin64(sim_ec::EcMachine& sim, const std::vector<std::string>& args);

// A temporary directory that is removed with its files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Writes `bytes` to `name` in the directory; returns the file's path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An image of `size` bytes whose bytes differ from their neighbours and from
// the erased value in most places.
std::vector<uint8_t> MakeImage(size_t size);

// The image as the flash should hold it after the write: padded with FFh to
// whole blocks.
std::vector<uint8_t> Padded(std::vector<uint8_t> image);

}  // namespace ec_test
