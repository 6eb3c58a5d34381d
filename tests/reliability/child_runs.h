// Runs pieces of a test in forked child processes, a few at a time: each
// child starts from the parent's state (the driver never loaded there), so
// every run meets freshly loaded driver globals, as a test process does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace reliability_test {

struct ChildResult {
  std::string output;  // what the body returned
  bool exited;         // false: the child crashed or was killed (its stderr says why)
  int code;            // exit code, or the signal
};

// body(i) runs in a child for i in [0, count); done(i, result) in the parent,
// in order of i.
void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)> &body,
                   const std::function<void(size_t, const ChildResult &)> &done);

}  // namespace reliability_test
