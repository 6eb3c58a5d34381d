// The summary's note when the driver returned FALSE: the reasons its trace
// gives when the run's log holds it, what the simulated laptop itself knows
// of the cause, and otherwise how to get the trace. The driver's console may
// say nothing of a failure; the tool must.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_summary.h"

namespace simtool {

struct FailedRun {
  const RunRecord &record;  // the run as summarised (result, calls, board)
  const std::vector<std::string> &driverArguments;
  uint64_t imageBytes = 0;  // the image named first, or the capsule's BIOS slot; 0: none
  std::string log;          // what the run appended to the driver's log
  std::string logFile;      // the log's path as the user gave the directory
};

std::vector<std::string> FailureNotes(const FailedRun &run);

}  // namespace simtool
