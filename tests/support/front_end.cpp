/*
 * Sends front-end failures, and simulated-platform failures while the object lives, to the running
 * test as failures.
 */
#include "support/front_end.h"

#include <gtest/gtest.h>

namespace trevok_test {

FrontEnd::FrontEnd() : front_end::FrontEnd([](const std::string &message) { ADD_FAILURE() << message; }) {
  sim::SetFailureHandler([](const std::string &message) { ADD_FAILURE() << "simulated platform: " << message; });
}

FrontEnd::~FrontEnd() { sim::SetFailureHandler({}); }

}  // namespace trevok_test
