// trevok-sim: runs the flash driver as its front end does, against a
// simulated laptop, and shows what a person would see.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "sim_run.h"
#include "tool_options.h"

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  simtool::ToolOptions options;
  try {
    options = simtool::ParseToolOptions(arguments);
  } catch (const simtool::UsageError &error) {
    std::fprintf(stderr, "trevok-sim: %s\n", error.what());
    return simtool::kBadInput;
  }
  if (options.help) {
    std::fputs(simtool::ToolUsage().c_str(), stdout);
    return 0;
  }
  try {
    return simtool::RunTrevokSim(options, stdout, stderr);
  } catch (const std::exception &error) {
    // Every input is checked before use: this is a fault of the tool itself.
    std::fprintf(stderr, "trevok-sim: internal error: %s\n", error.what());
    return simtool::kSimulatorProblem;
  }
}
