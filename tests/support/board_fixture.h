// A simulated platform and board per test, failures collected instead of
// aborting; the firmware is set up by Start() after the test changed the board.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/firmware/simulated_firmware.h"
#include "sim/uefi/platform.h"
#include "support/le_bytes.h"

class BoardTest : public ::testing::Test {
 protected:
  BoardTest() {
    sim::SetFailureHandler([this](const std::string &message) { failures.push_back(message); });
  }
  ~BoardTest() override { StopSimulation(); }

  // Takes the firmware down and stops collecting failures (again harmless).
  void StopSimulation() {
    firmware_.reset();
    sim::SetFailureHandler({});
  }

  // Sets the firmware up from the board as the test left it.
  sim::SimulatedFirmware &Start() {
    firmware_.emplace(platform, board);
    return *firmware_;
  }
  sim::SimulatedFirmware &firmware() { return *firmware_; }
  sim::ZentiHandler &handler() { return firmware_->handler(); }
  sim::Board &live() { return firmware_->board(); }  // the board the firmware serves

  Bytes Memory(uint64_t address, size_t size) { return platform.Memory().Read(address, size); }

  sim::Platform platform;
  sim::Board board;
  std::vector<std::string> failures;

 private:
  std::optional<sim::SimulatedFirmware> firmware_;
};
