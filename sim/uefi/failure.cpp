/*
 * Keeps the failure handler in a function-local static, so it exists before anyone sets it;
 * ReportFailure hands each message to it, or prints and aborts when it is empty.
 */
#include "sim/uefi/failure.h"

#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

FailureHandler &Handler() {
  static FailureHandler handler;
  return handler;
}

}  // namespace

void SetFailureHandler(FailureHandler handler) { Handler() = std::move(handler); }

void ReportFailure(const std::string &message) {
  if (Handler()) {
    Handler()(message);
    return;
  }
  std::fprintf(stderr, "simulated platform: %s\n", message.c_str());
  std::abort();
}

}  // namespace sim
