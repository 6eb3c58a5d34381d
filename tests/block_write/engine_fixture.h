// The block-write engine against a small simulated flash: 64 KiB at
// FFFF0000h in 16 blocks of 4 KiB (the board's default erase block). The driver is loaded by the test front end
// from a volume whose root is the current directory; the channel is opened as
// Initialize opens it, and the flash part is learnt. The log goes to the log
// file at the detail level, the console shows only what the user sees.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/files/files.h"
#include "control/config/settings_walker.h"
#include "control/run/run_setup.h"
#include "base/log.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_map.h"
#include "firmware/transport/smi_buffers.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/simulated_firmware.h"
#include "support/front_end.h"
#include "support/host_files.h"

using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kBlockSize = 0x1000;
inline constexpr uint32_t kBlocks = 16;
inline constexpr uint32_t kRomSize = kBlockSize * kBlocks;
inline constexpr uint32_t kBase = 0xFFFF0000;
inline constexpr uint8_t kRead = 0x14;
inline constexpr uint8_t kWrite = 0x15;

inline constexpr uint32_t Block(uint32_t index) { return kBase + index * kBlockSize; }

class EngineTest : public ::testing::Test {
 protected:

  EngineTest() {
    board.flash.size = kRomSize;
    board.flash.wholeRomMap = {{0x03, kBase, kRomSize}};
  }
  ~EngineTest() override { firmware_.reset(); }

  // Loads the driver, sets the firmware up from the board as the test left
  // it and runs the shell run's own set-up before an update (Initialize,
  // then the ROM map and flash part of CallingNecessarySmi).
  void Start() {
    volume_ = &fe.AddVolume(dir.Path());
    ASSERT_EQ(fe.LoadDriver().status, EFI_SUCCESS);
    fe.PrepareShellRun({.volume = volume_});
    firmware_.emplace(fe.Platform(), board);
    InitialIniConfig();
    SetLogFileSink(AppendBufferToFile);
    SetLogSetting(1, LogLevelDetail, 0);
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(CallingNecessarySmi());
    // The blocks the board's geometry gives.
    ASSERT_EQ(GetRomSize(), board.flash.size);
    ASSERT_EQ(GetRomBlockSize(), kBlockSize);
    // What the tests look at begins with the update: the set-up's AP Launch
    // hook and calls are left out.
    handler().ClearCalls();
    live().hookPoints.received.clear();
    fe.Console().ClearTranscript();
  }

  sim::ZentiHandler &handler() { return firmware_->handler(); }
  sim::Volume &volume() { return *volume_; }
  sim::Board &live() { return firmware_->board(); }  // the board the firmware serves

  // An image whose every block differs from every other and from erased flash.
  static Bytes Image(uint8_t seed, uint32_t size = kRomSize) {
    Bytes image(size);
    for (uint32_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(seed + i / kBlockSize * 7 + i % 251);
    return image;
  }
  static Bytes BlockOf(const Bytes &rom, uint32_t index) {
    return Bytes(rom.begin() + index * kBlockSize, rom.begin() + (index + 1) * kBlockSize);
  }

  Bytes Flash() { return sim::FlashImage(live().flash); }
  void SetFlash(const Bytes &rom) { live().flash.contents = rom; }

  // Flash addresses (EDI) of the taken calls of a function, in order.
  std::vector<uint32_t> Addresses(uint8_t function) {
    std::vector<uint32_t> out;
    for (const sim::ZentiCall &call : handler().CallsTo(function)) out.push_back(call.in.edi);
    return out;
  }
  size_t Calls(uint8_t function) { return handler().CountCalls(function); }

  std::string Console() { return fe.ConsoleText(); }
  std::string Log() { return trevok_test::ReadHostFile(dir.Path() / "KESTRO-Secure.Log").value_or(""); }
  static size_t Count(std::string_view text, std::string_view what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }

  trevok_test::TempDirectory dir;
  trevok_test::FrontEnd fe;
  sim::Board board;

 private:
  sim::Volume *volume_ = nullptr;
  std::optional<sim::SimulatedFirmware> firmware_;
};

// The name of a case of a case table: its `name`, with '_' for every character
// that is not a letter or digit.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case> &info) {
  std::string name;
  for (const char *p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
