// A shell-mode run as the front end makes it, on a simulated board: the test
// changes the board, then Start() sets up the firmware, loads the driver and
// adds the volume; Run() hands over the arguments, runs ShellFlashMain and
// EndProgram. The calls the firmware took are read back in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/memory_helpers.h"
#include "control/run/run_setup.h"
#include "sim/firmware/simulated_firmware.h"
#include "image_builders/rom_image.h"
#include "support/front_end.h"
#include "support/host_files.h"

namespace shell_run_test {

// AH of a taken call, and for hook points (1Fh) the point sent in ECX.
struct TakenCall {
  uint8_t function;
  uint32_t hookPoint;
  bool operator==(const TakenCall &) const = default;
};
inline TakenCall Call(uint8_t function) { return {function, 0}; }
inline TakenCall Hook(uint32_t point) { return {0x1F, point}; }

inline std::ostream &operator<<(std::ostream &out, const TakenCall &call) {
  char text[16];
  if (call.function == 0x1F)
    snprintf(text, sizeof(text), "1Fh(%02X)", call.hookPoint);
  else
    snprintf(text, sizeof(text), "%02Xh", call.function);
  return out << text;
}

// A ROM image of Size bytes of Fill with a BVDT table of the default board's
// model and a newer version, so the model and version checks pass when due.
inline std::string RomWithBvdt(size_t size, char fill) {
  std::string rom(size, fill);
  const image_builders::Bytes table =
      image_builders::encodeBvdtTable({.version = "1.01.00", .modelName = "TRV Simulated 14"});
  std::copy(table.begin(), table.end(), rom.begin() + 0x800);
  return rom;
}

class ShellRunTest : public ::testing::Test {
 protected:
  trevok_test::TempDirectory dir;
  trevok_test::FrontEnd fe;
  sim::Board board;  // what Start() serves; afterwards change live()
  image_slots::SlotArea slots;  // the driver image's slots (all empty by default)

  sim::SimulatedFirmware &Start() {
    firmware_.emplace(fe.Platform(), board);
    volume_ = &fe.AddVolume(dir.Path());
    EXPECT_EQ(fe.LoadDriver(slots).status, EFI_SUCCESS);
    return *firmware_;
  }
  sim::Board &live() { return firmware_->board(); }
  sim::ZentiHandler &handler() { return firmware_->handler(); }

  trevok_test::ShellSetup RunSetup(std::vector<std::u16string> arguments) {
    trevok_test::ShellSetup setup;
    setup.volume = volume_;
    setup.arguments = std::move(arguments);
    return setup;
  }
  // ShellFlashMain and EndProgram: the run's result.
  bool Run(std::vector<std::u16string> arguments = {}) { return fe.RunShell(RunSetup(std::move(arguments))); }
  // ShellFlashMain alone (EndProgram left to the test).
  bool RunWithoutEnd(std::vector<std::u16string> arguments = {}) {
    fe.PrepareShellRun(RunSetup(std::move(arguments)));
    return fe.Functions().ShellFlashMain() != FALSE;
  }

  void WriteFile(const std::string &name, std::string_view content) {
    trevok_test::WriteHostFile(dir.Path() / name, content);
  }
  std::optional<std::string> ReadFile(const std::string &name) { return trevok_test::ReadHostFile(dir.Path() / name); }

  // Taken calls in order, hook points with their point.
  std::vector<TakenCall> Taken() {
    std::vector<TakenCall> calls;
    for (const sim::ZentiCall &call : firmware_->handler().Calls())
      if (call.Taken()) calls.push_back({call.function, call.function == 0x1F ? call.in.ecx : 0u});
    return calls;
  }
  // The same from the index-th taken call on.
  std::vector<TakenCall> TakenFrom(size_t first) {
    std::vector<TakenCall> all = Taken();
    return first < all.size() ? std::vector<TakenCall>(all.begin() + static_cast<long>(first), all.end())
                              : std::vector<TakenCall>();
  }
  size_t CountTaken(uint8_t function) { return firmware_->handler().CountCalls(function); }

  // The run's 32 MiB work buffer is a tracked allocation while it is held.
  static bool IsWorkBufferHeld() {
    for (TrackedAllocation *node = TrackedAllocationList; node != nullptr; node = node->Next)
      if (node->Size == RUN_WORK_BUFFER_SIZE) return true;
    return false;
  }

  std::string Console() { return fe.ConsoleText(); }

 private:
  std::optional<sim::SimulatedFirmware> firmware_;
  sim::Volume *volume_ = nullptr;
};

}  // namespace shell_run_test
