// A fresh simulated platform whose system table the driver's helpers use;
// misuse reported by the platform fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/uefi/platform.h"
#include "uefi/globals.h"

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() {
    sim::SetFailureHandler([](const std::string &message) { ADD_FAILURE() << message; });
    UefiLibInitialize(nullptr, platform.SystemTable());
  }
  ~PlatformTest() override { sim::SetFailureHandler({}); }

  std::string Console() { return platform.Console().Transcript(); }

  sim::Platform platform;
};
