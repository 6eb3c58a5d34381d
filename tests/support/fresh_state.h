// What the test main does before each case of a binary, so that the cases of
// one process each start as a case in a process of its own would: the state
// that lives in globals of the code the binary links is put back. Defined
// once for the binaries that link the driver (fresh_driver_state.cpp) and
// once for those that keep no such state (no_shared_state.cpp).
#pragma once

namespace trevok_test {

void MakeStateFresh();

}  // namespace trevok_test
