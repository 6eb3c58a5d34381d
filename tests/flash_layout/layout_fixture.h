// The driver's flash layout against a simulated board: the firmware channel
// is opened as Initialize opens it, then the test asks for maps and tables.
// Each test runs in its own process, so the driver's module globals start as
// after a load. The driver's log is echoed on the console, where tests read it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/config/ini_settings.h"
#include "control/output/log.h"
#include "firmware/layout/block_table.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "sim/firmware/simulated_firmware.h"
#include "sim/uefi/platform.h"
#include "uefi/globals.h"

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    sim::SetFailureHandler([this](const std::string &message) { failures.push_back(message); });
    UefiLibInitialize(nullptr, platform.SystemTable());
    InitialIniConfig();
    SetLogSetting(0, LogLevelDetail, 1);
  }
  ~LayoutTest() override {
    firmware_.reset();
    sim::SetFailureHandler({});
    EXPECT_TRUE(failures.empty()) << failures.front();
  }

  // The firmware from the board as the test left it, and the channel open.
  void Open() {
    firmware_.emplace(platform, board);
    ASSERT_TRUE(AllocateSmiBuffers());
    ASSERT_TRUE(InitialSmi());
  }
  sim::ZentiHandler &handler() { return firmware_->handler(); }
  sim::Board &live() { return firmware_->board(); }

  std::string Console() { return platform.Console().Transcript(); }
  bool ConsoleHas(std::string_view text) { return Console().find(text) != std::string::npos; }
  void ClearConsole() { platform.Console().ClearTranscript(); }

  // The protected rows of the block table as index ranges: "0-5,8,48-49".
  static std::string ProtectedBlocks() {
    std::string out;
    const UINT32 rows = GetBlockTableRowCount();
    for (UINT32 i = 0; i < rows; ++i) {
      if (!BlockTable[i].Protected) continue;
      UINT32 last = i;
      while (last + 1 < rows && BlockTable[last + 1].Protected) ++last;
      if (!out.empty()) out += ',';
      out += std::to_string(i);
      if (last != i) out += '-' + std::to_string(last);
      i = last;
    }
    return out;
  }

  sim::Platform platform;
  sim::Board board;
  std::vector<std::string> failures;

 private:
  std::optional<sim::SimulatedFirmware> firmware_;
};
