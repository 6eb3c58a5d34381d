// One trevok-sim run: the board from its profile, the platform and its
// firmware, the volume, the driver with its slots filled, the front end's
// calls, the console view and the keys, then the summary.
#pragma once

#include <cstdio>

#include "tool_options.h"

namespace simtool {

// Exit codes (see ToolUsage).
enum ExitCode : int { kRunTrue = 0, kRunFalse = 1, kBadInput = 2, kSimulatorProblem = 3 };

int RunTrevokSim(const ToolOptions &options, std::FILE *out, std::FILE *err);

}  // namespace simtool
