// How far a failed run got, from what it left whether or not the driver
// logged: the firmware calls it made and its console. A cause the tool knows
// is the run's cause only when the driver reached the step it concerns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/firmware/zenti_call.h"

namespace simtool {

struct DriverProgress {
  // The driver judged the BIOS image itself, so that a fault of the image
  // (its size) is the run's cause: a shell run once it found no platform
  // info in the image, or once it went past its checks of the platform
  // (model, version, OEM version, secure images only) to the update; a
  // capsule run once it loaded its BIOS slot. The EC image likewise under -ec
  // or -ecp.
  bool judgedBiosImage = false;
  bool tookEcImage = false;
  // The run got past its setup to its checks: a capsule then looks at its
  // BIOS slot first.
  bool passedSetup = false;
  // The console's last message, box frames dropped, its lines joined; empty
  // when the console shows nothing.
  std::string lastMessage;
  // The argument the driver refused, as its console names it.
  std::optional<std::string> refusedArgument;
};

// Whether the firmware took a call of the function.
bool MadeCall(const std::vector<sim::ZentiCall> &calls, uint8_t function);

// consoleText: everything the console was given; consoleRows: the screen's
// rows at the end, top first.
DriverProgress ProgressOf(const std::vector<sim::ZentiCall> &calls, bool capsule, std::string_view consoleText,
                          const std::vector<std::string> &consoleRows);

}  // namespace simtool
