// The virtual clock: Stall, GetTime, the CPU timer and the time-stamp counter
// all read it; nothing ever sleeps.
#pragma once

#include <cstdint>

#include "uefi/system_table.h"

namespace sim {

// The simulated time-stamp counter runs at 2 GHz: a period of 500000 fs.
inline constexpr uint64_t kTscHz = 2'000'000'000;
inline constexpr uint64_t kTscPeriodFs = 1'000'000'000'000'000 / kTscHz;

class VirtualClock {
 public:
  uint64_t Nanoseconds() const { return ns_; }
  uint64_t Microseconds() const { return ns_ / 1000; }
  void AdvanceNanoseconds(uint64_t ns) { ns_ += ns; }
  void AdvanceMicroseconds(uint64_t us) { ns_ += us * 1000; }

  // The Stall boot service: moves the clock on and counts the call.
  void Stall(uint64_t us) {
    ++stalls_;
    AdvanceMicroseconds(us);
  }
  uint64_t StallCalls() const { return stalls_; }

  // Ticks at kTscHz. Each read moves the clock on by one nanosecond, so that a
  // loop waiting on the counter alone still ends.
  uint64_t ReadTsc();

  // Wall-clock time: the start date plus the time elapsed. Default start:
  // 2024-01-01 00:00:00, time zone unspecified.
  void SetStartTime(const EFI_TIME &start);
  EFI_TIME Now() const;

 private:
  uint64_t ns_ = 0;
  uint64_t stalls_ = 0;
  EFI_TIME start_{2024, 1, 1, 0, 0, 0, 0, 0, 0x07FF, 0, 0};
};

}  // namespace sim
