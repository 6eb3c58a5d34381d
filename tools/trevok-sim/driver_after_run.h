// What the driver's own readers say of its state after a run: the host
// build's driver lives in the tool's process until it is unloaded, so the
// failure notes take these facts from it rather than copy its rules.
#pragma once

#include <cstdint>
#include <optional>

namespace simtool {

// The driver's buffers for the firmware, placed in the memory the firmware
// reserves for the tool. There they keep their size; page buffers (no
// reserved memory) grow to what a call needs.
struct ReservedBuffers {
  uint32_t area = 0;    // the reserved command memory
  uint32_t first = 0;   // buffer 1: a call's data, 20h's whole image for -ec
  uint32_t second = 0;  // buffer 2
};

struct DriverAfterRun {
  std::optional<ReservedBuffers> reserved;  // none: page buffers
  bool regionsSelected = false;             // the image was taken as regions' images
};

DriverAfterRun ReadDriverAfterRun();

}  // namespace simtool
