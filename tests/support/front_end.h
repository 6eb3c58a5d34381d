// The test front end: the flash tool's front end (tools/trevok-sim/front_end)
// with its failures, and those of the simulated platform (an empty key queue,
// a double free, ...), failing the running test.
#pragma once

#include "front_end/front_end.h"

namespace trevok_test {

using front_end::FlashFunctions;
using front_end::ShellSetup;

class FrontEnd : public front_end::FrontEnd {
 public:
  FrontEnd();
  ~FrontEnd();
};

}  // namespace trevok_test
