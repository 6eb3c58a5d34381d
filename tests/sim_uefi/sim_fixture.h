// A platform per test, failures collected instead of aborting, and scratch
// host directories for volumes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/uefi/platform.h"

class SimTest : public ::testing::Test {
 protected:
  SimTest() {
    sim::SetFailureHandler([this](const std::string &message) { failures.push_back(message); });
  }
  ~SimTest() override {
    sim::SetFailureHandler({});
    for (const auto &dir : scratch_) std::filesystem::remove_all(dir);
  }

  // A fresh empty host directory.
  std::filesystem::path ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sim_uefi_XXXXXX").string();
    std::filesystem::path dir = mkdtemp(pattern.data());
    scratch_.push_back(dir);
    return dir;
  }

  static void WriteHostFile(const std::filesystem::path &path, const std::string &content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string ReadHostFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  EFI_BOOT_SERVICES *bs() { return platform.BootServices(); }

  sim::Platform platform;
  std::vector<std::string> failures;

 private:
  std::vector<std::filesystem::path> scratch_;
};
