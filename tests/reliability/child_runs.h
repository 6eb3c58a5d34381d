// Runs pieces of a test (the rows of a fault matrix, the paths of the secrets
// test), each on a simulated laptop of its own.
//
// By default the rows run one after another in this process: each makes its
// own platform, loads the driver there, runs and unloads it (the driver's
// unload puts every module variable back as at a load), so no row sees what
// an earlier one left. The environment variable FAULT_MATRIX_ROWS_IN chooses
// otherwise: "children" runs each row in a forked child process, a few at a
// time (each child starts from the parent's state, where the driver never
// loaded), and "compare" runs every row both ways and fails the test for each
// row whose two outcomes differ.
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

// body(i) for i in [0, count) where FAULT_MATRIX_ROWS_IN says (children:
// `parallel` at a time); done(i, result) in order of i. describe(i) names a
// row whose outcomes differ in the "compare" mode.
void RunRows(size_t count, size_t parallel, const std::function<std::string(size_t)> &body,
             const std::function<void(size_t, const ChildResult &)> &done,
             const std::function<std::string(size_t)> &describe);

}  // namespace reliability_test
