// The main of every test binary: GoogleTest's own, with a listener that makes
// the shared state fresh before each case. ctest runs one suite per process,
// so a case must not see what an earlier case of its process left behind.
#include <gtest/gtest.h>

#include "support/fresh_state.h"

namespace {

class FreshStateBeforeEachCase : public testing::EmptyTestEventListener {
  // Called before the case's fixture is made.
  void OnTestStart(const testing::TestInfo &) override { trevok_test::MakeStateFresh(); }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBeforeEachCase);
  return RUN_ALL_TESTS();
}
