// What every fuzz target of the driver shares: the driver loaded once per
// process on the simulated laptop, the simulated firmware behind it, a check
// that aborts (libFuzzer keeps the input as a crash), and the memory balance
// that proves a reader left nothing allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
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

// A value as a finding shows it: numbers in decimal and hex, pointers in hex.
template <typename T>
std::string Shown(const T &value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    char text[64];
    const auto number = static_cast<unsigned long long>(value);
    std::snprintf(text, sizeof text, "%llu (%llXh)", number, number);
    return text;
  } else if constexpr (std::is_pointer_v<T>) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<const void *>(value));
    return text;
  } else {
    return "?";
  }
}

// A comparison whose finding shows both sides' values, so a crash says which
// numbers broke the invariant and not only that it broke.
#define FUZZ_CHECK_OP(left, op, right)                                                          \
  do {                                                                                          \
    const auto &fuzz_left_ = (left);                                                            \
    const auto &fuzz_right_ = (right);                                                          \
    if (!(fuzz_left_ op fuzz_right_))                                                           \
      ::fuzz::Fail(std::string(__FILE__ ":") + std::to_string(__LINE__) +                      \
                   ": invariant broken: " #left " " #op " " #right " (" + ::fuzz::Shown(fuzz_left_) + \
                   " against " + ::fuzz::Shown(fuzz_right_) + ")");                            \
  } while (0)
#define FUZZ_CHECK_EQ(left, right) FUZZ_CHECK_OP(left, ==, right)
#define FUZZ_CHECK_LE(left, right) FUZZ_CHECK_OP(left, <=, right)
#define FUZZ_CHECK_GE(left, right) FUZZ_CHECK_OP(left, >=, right)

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
