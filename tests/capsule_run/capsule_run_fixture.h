// A capsule-mode run as the firmware's capsule caller makes it, on the 1 MiB
// simulated flash of the update-body tests: the test fills the driver's image
// slots, Start() loads the driver, RunCapsule() calls UefrUzuviMain and
// EndProgram. No argument list, no current directory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "sim/uefi/capsule_progress.h"
#include "update_body/update_fixture.h"

namespace capsule_run_test {

using image_builders::Bytes;
using image_slots::SlotId;
using shell_run_test::Call;
using shell_run_test::Hook;
using shell_run_test::TakenCall;
using update_body_test::kBlock;
using update_body_test::kRomBase;
using update_body_test::kRomSize;
using update_body_test::Pattern;

inline constexpr EFI_GUID kOverrideGuid = {
    0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

// Settings that write the run's trace to the log file.
inline constexpr const char *kTraceToLog = "[Log_file]\nFlag=1\nLevel=4\n";

inline Bytes BytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

class CapsuleRunTest : public update_body_test::UpdateBodyTest {
 protected:
  // The board keeps a private region: 32 KiB from FFF10000h.
  static constexpr uint32_t kPrivateStart = kRomBase + 0x10000;
  static constexpr uint32_t kPrivateSize = 0x8000;

  CapsuleRunTest() { board.flash.privateRegions = {{kPrivateStart, kPrivateSize}}; }

  void SetSlot(SlotId id, Bytes data) { slots.setData(id, std::move(data)); }
  void SetIni(const std::string &text) { SetSlot(SlotId::Ini, BytesOf(text)); }
  void SetBios() { SetSlot(SlotId::Bios, newImage); }

  // The firmware's progress protocol, installed before the driver loads.
  sim::CapsuleProgress &InstallProgress() { return fe.Platform().InstallCapsuleProgress(); }
  const std::vector<uint8_t> &Progress() { return fe.Platform().Progress()->Calls(); }

  bool RunCapsule() { return fe.RunCapsule(); }

  // The new image with the board's private region as it was.
  Bytes Expected() {
    Bytes expected = newImage;
    const size_t at = kPrivateStart - kRomBase;
    std::copy_n(oldFlash.begin() + static_cast<long>(at), kPrivateSize, expected.begin() + static_cast<long>(at));
    return expected;
  }
  std::string Log() { return ReadFile("KESTRO-Secure.Log").value_or(""); }
  bool LogHas(const std::string &text) { return Log().find(text) != std::string::npos; }

  // What a shell run leaves for the capsule run that follows it.
  void LeaveIniOverride(const std::string &text) {
    board.variables.Set(kOverrideGuid, u"FlashINISettings", BytesOf(text));
  }
  void LeaveCommandOverride(const std::u16string &command) {
    Bytes bytes;
    for (char16_t c : command) {
      bytes.push_back(static_cast<uint8_t>(c));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    board.variables.Set(kOverrideGuid, u"FlashCommand", bytes);
  }
  bool HasOverride(const char16_t *name) { return live().variables.Contains(kOverrideGuid, name); }
};

// The calls of every capsule run up to the settings passed on: the channel
// opened, both override variables asked for (none left), the ROM map.
inline std::vector<TakenCall> CapsuleOpening() {
  return {Call(0x83), Call(0x10), Hook(0x01), Call(0x11), Call(0x1E), Call(0x13), Call(0x00), Call(0x1C),
          Call(0x00),  // FlashINISettings: none
          Call(0x00),  // FlashCommand: none
          Call(0x12), Call(0x1D), Call(0x19)};
}

}  // namespace capsule_run_test
