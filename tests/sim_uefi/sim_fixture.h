// A platform per test, failures collected instead of aborting, and scratch
// host directories for volumes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim/uefi/platform.h"
#include "support/host_files.h"

class SimTest : public ::testing::Test {
 protected:
  SimTest() {
    sim::SetFailureHandler([this](const std::string &message) { failures.push_back(message); });
  }
  ~SimTest() override { sim::SetFailureHandler({}); }

  // A fresh empty host directory, removed with the fixture.
  std::filesystem::path ScratchDir() {
    scratch_.push_back(std::make_unique<trevok_test::TempDirectory>("scratch" + std::to_string(scratch_.size())));
    return scratch_.back()->Path();
  }

  EFI_BOOT_SERVICES *bs() { return platform.BootServices(); }

  sim::Platform platform;
  std::vector<std::string> failures;

 private:
  std::vector<std::unique_ptr<trevok_test::TempDirectory>> scratch_;
};

using trevok_test::ReadHostFile;
using trevok_test::WriteHostFile;
