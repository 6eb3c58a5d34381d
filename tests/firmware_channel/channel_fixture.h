// The driver's firmware channel against a simulated board. The test main puts
// the driver's module globals back as after a load before each case.
// The driver's log is echoed on the console, where tests read it.
#pragma once

#include <string>
#include <string_view>

#include "control/config/settings_walker.h"
#include "base/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "support/board_fixture.h"
#include "uefi/globals.h"

class ChannelTest : public BoardTest {
 protected:
  ChannelTest() {
    UefiLibInitialize(nullptr, platform.SystemTable());
    InitialIniConfig();
    SetLogSetting(0, LogLevelDetail, 1);
  }
  ~ChannelTest() override {
    StopSimulation();
    EXPECT_TRUE(failures.empty()) << failures.front();
  }

  // Start, then the channel as Initialize opens it.
  void Open() {
    Start();
    ASSERT_TRUE(AllocateSmiBuffers());
    ASSERT_TRUE(InitialSmi());
  }

  std::string Console() { return platform.Console().Transcript(); }
  bool ConsoleHas(std::string_view text) { return Console().find(text) != std::string::npos; }
  size_t CountInConsole(std::string_view text) {
    const std::string all = Console();
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  void ClearConsole() { platform.Console().ClearTranscript(); }
};
