// The summary's note when the driver returned FALSE: first the cause the
// tool itself knows (an option of its own among the driver's arguments, a
// capsule without settings, an EC image too large or empty, an image not of
// the flash's size), then the reasons the driver's trace gives when the
// run's log (or under -sdbg its console) holds it, or else why a log asked
// for is missing, or how to get the trace without changing the run.
// A cause whose step the run never reached comes after what stopped it, as
// a further fact. The driver's console may say nothing of a failure; the
// tool must.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver_after_run.h"
#include "driver_progress.h"
#include "run_summary.h"

namespace simtool {

struct FailedRun {
  const RunRecord &record;  // the run as summarised (result, calls, board, overrides)
  const std::vector<std::string> &driverArguments;
  // The image named first (shell), or the capsule's BIOS slot when it holds
  // one; none: no image the tool could read.
  std::optional<uint64_t> imageBytes;
  bool capsuleIniSlot = false;  // a capsule's INI slot holds settings
  DriverAfterRun driver;
  std::string log;      // what the run appended to the driver's log
  std::string logFile;  // the log's path as the user gave the directory
  DriverProgress progress = {};
  bool capsuleComponents = false;  // a capsule's slots hold an image besides the BIOS's
  // A packaged front end's allowed options (trevok-pack's --allowed); none:
  // the run is no package.
  std::optional<std::string> packageAllowed = std::nullopt;
  // Why the driver cannot write its log, as far as the tool can tell; empty:
  // nothing it can name is in the way.
  std::string logProblem = {};
  // Everything the console was given: under -sdbg the trace goes there.
  std::string_view consoleText = {};
};

std::vector<std::string> FailureNotes(const FailedRun &run);

}  // namespace simtool
