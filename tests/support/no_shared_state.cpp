// Binaries that do not link the driver: their code keeps no state in globals
// between cases (each fixture makes its own objects).
#include "support/fresh_state.h"

namespace trevok_test {

void MakeStateFresh() {}

}  // namespace trevok_test
