// What every fuzz target of the driver shares: the driver loaded once per
// process on the simulated laptop, the simulated firmware behind it, a check
// that aborts (libFuzzer keeps the input as a crash), and the memory balance
// that proves a reader left nothing allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "front_end/front_end.h"
#include "sim/firmware/simulated_firmware.h"

namespace fuzz {

// The front end with the driver loaded (all slots present and empty); made
// at the first call, kept for the process. The log is off and the console's
// transcript is dropped before every input.
front_end::FrontEnd &Driver();
// The simulated firmware of the default board, started at the first call,
// with the driver's firmware channel open (call it before a MemoryBalance).
sim::SimulatedFirmware &Firmware();
// A host directory of its own (removed at exit by nobody: it lies under the
// system's temporary directory), the volume the front end was started from
// and the driver's current directory.
const std::filesystem::path &WorkDirectory();
// Drops what the console collected (called by MemoryBalance).
void ForgetConsole();

// Prints the target's finding and aborts.
[[noreturn]] void Fail(const std::string &message);
#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) ::fuzz::Fail(std::string(__FILE__ ":") + std::to_string(__LINE__) +      \
                                   ": invariant broken: " #condition);                         \
  } while (0)

// Pool blocks and pages the driver holds when made; the destructor fails
// when they differ (call Release first for what the driver keeps on purpose).
class MemoryBalance {
 public:
  MemoryBalance();
  ~MemoryBalance();
  MemoryBalance(const MemoryBalance &) = delete;
  MemoryBalance &operator=(const MemoryBalance &) = delete;

 private:
  uint64_t pool_;
  uint64_t pages_;
};

// True when a NUL stands within the Size bytes at Text.
bool IsTerminated(const char *Text, size_t Size);
bool IsTerminated(const char16_t *Text, size_t Count);

// The input split at NUL bytes into words (at most MaxWords; empty words
// kept), each widened byte by byte to UTF-16.
std::vector<std::u16string> SplitWords16(const uint8_t *Data, size_t Size, size_t MaxWords);
std::vector<std::string> SplitWords(const uint8_t *Data, size_t Size, size_t MaxWords);

}  // namespace fuzz
