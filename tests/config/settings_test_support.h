// A simulated platform for the settings tests, with log messages echoed to
// its console so that the dump can be read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/config/settings_walker.h"
#include "control/config/platform_ini.h"
#include "base/log.h"
#include "sim/uefi/platform.h"
#include "uefi/globals.h"

class SettingsTest : public testing::Test {
 protected:
  SettingsTest() {
    UefiLibInitialize(nullptr, platform_.SystemTable());
    SetLogSetting(0, 0, 1);
  }

  // LoadConfig on a copy of Text in a block of exactly its size.
  void Load(const std::string &Text, UINT8 ReadMultiFdSection = 1) {
    std::vector<CHAR8> Buffer(Text.begin(), Text.end());
    UINT32 Size = (UINT32)Buffer.size();
    LoadConfig(Buffer.data(), &Size, ReadMultiFdSection, 0);
  }

  std::string Console() { return platform_.Console().Transcript(); }
  void ClearConsole() { platform_.Console().ClearTranscript(); }

  sim::Platform platform_;
};

// A file of tests/settings/data as it stands.
std::string ReadSettingsData(const char *Name);
// Every LF made CR LF.
std::string WithCrLf(const std::string &Text);
