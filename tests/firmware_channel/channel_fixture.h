// The driver's firmware channel against a simulated board. Each test runs in
// its own process, so the driver's module globals start as after a load.
// The driver's log is echoed on the console, where tests read it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/config/ini_settings.h"
#include "control/output/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "sim/firmware/simulated_firmware.h"
#include "sim/uefi/platform.h"
#include "support/le_bytes.h"
#include "uefi/globals.h"

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() {
    sim::SetFailureHandler([this](const std::string &message) { failures.push_back(message); });
    UefiLibInitialize(nullptr, platform.SystemTable());
    InitialIniConfig();
    SetLogSetting(0, LogLevelDetail, 1);
  }
  ~ChannelTest() override {
    firmware_.reset();
    sim::SetFailureHandler({});
    EXPECT_TRUE(failures.empty()) << failures.front();
  }

  // Sets the firmware up from the board as the test left it.
  sim::SimulatedFirmware &Start() {
    firmware_.emplace(platform, board);
    return *firmware_;
  }
  // Start, then the channel as Initialize opens it.
  void Open() {
    Start();
    ASSERT_TRUE(AllocateSmiBuffers());
    ASSERT_TRUE(InitialSmi());
  }
  sim::ZentiHandler &handler() { return firmware_->handler(); }
  sim::Board &live() { return firmware_->board(); }  // the board the firmware serves

  std::string Console() { return platform.Console().Transcript(); }
  bool ConsoleHas(std::string_view text) { return Console().find(text) != std::string::npos; }
  size_t CountInConsole(std::string_view text) {
    const std::string all = Console();
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  void ClearConsole() { platform.Console().ClearTranscript(); }

  Bytes Memory(uint64_t address, size_t size) { return platform.Memory().Read(address, size); }

  sim::Platform platform;
  sim::Board board;
  std::vector<std::string> failures;

 private:
  std::optional<sim::SimulatedFirmware> firmware_;
};
