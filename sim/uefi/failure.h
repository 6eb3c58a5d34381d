// How the simulated platform reports misuse by the code under test (a double
// free, an empty key queue, ...). The default handler prints and aborts; the
// test support installs one that fails the running test instead.
#pragma once

#include <functional>
#include <string>

namespace sim {

using FailureHandler = std::function<void(const std::string &message)>;

// Replaces the handler; an empty function restores the default.
void SetFailureHandler(FailureHandler handler);

// Reports a failure through the current handler. The handler may return, so
// callers go on with an error status afterwards.
void ReportFailure(const std::string &message);

}  // namespace sim
