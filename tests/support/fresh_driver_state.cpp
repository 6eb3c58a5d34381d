// Binaries that link the driver: before each case its module variables are
// put back as after a fresh load, through the driver's own resets (those the
// unload handler and both mains call), and the globals that a driver load
// sets outside the driver (the UEFI library's table pointers) or that a test
// installs in the simulated platform (its failure handler) are cleared.
// The simulated platform, firmware and front end clear their own "current"
// pointers when the objects a case made are destroyed.
#include "support/fresh_state.h"

#include "state_lifetimes.h"
#include "sim/uefi/failure.h"
#include "uefi/globals.h"

namespace trevok_test {

void MakeStateFresh() {
  ResetLoadState();
  ResetRunState();
  gImageHandle = nullptr;
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
  sim::SetFailureHandler({});
}

}  // namespace trevok_test
