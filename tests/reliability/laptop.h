// One simulated laptop for a whole run through the front end, made afresh for
// each row (the driver's unload leaves its globals as at a load): the board
// and files a scenario prepares, the firmware, the driver loaded from a
// driver image with its slots, and the problems the platform and the front
// end report (collected, not failed: the caller reports them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front_end/front_end.h"
#include "image_builders/bytes.h"
#include "image_slots/slot_area.h"
#include "sim/firmware/simulated_firmware.h"
#include "support/host_files.h"

namespace reliability_test {

using image_builders::Bytes;

class Laptop {
 public:
  Laptop();
  ~Laptop();
  Laptop(const Laptop &) = delete;
  Laptop &operator=(const Laptop &) = delete;

  sim::Board board;            // what Start() serves; afterwards change live()
  image_slots::SlotArea slots; // the driver image's slots

  void WriteFile(const std::string &name, const Bytes &bytes);
  void WriteFile(const std::string &name, const std::string &text);
  std::optional<std::string> ReadFile(const std::string &name);
  const std::filesystem::path &Directory() const { return dir_.Path(); }

  // The firmware, the volume of the current directory, the driver loaded.
  void Start();
  sim::Board &live() { return firmware_->board(); }
  sim::ZentiHandler &handler() { return firmware_->handler(); }
  front_end::FrontEnd &frontEnd() { return fe_; }
  sim::Platform &platform() { return fe_.Platform(); }

  // ShellFlashMain with these arguments, then EndProgram.
  bool RunShell(std::vector<std::u16string> arguments);
  // UefrUzuviMain, then EndProgram.
  bool RunCapsule() { return fe_.RunCapsule(); }
  // Unloads the driver; afterwards its own memory (pages and pool beyond what
  // the platform held before the load) is what it left behind.
  EFI_STATUS Unload();
  uint64_t PagesLeftBehind();
  uint64_t PoolBlocksLeftBehind();

  const std::vector<std::string> &Problems() const { return problems_; }
  // A scenario's own finding, reported with the platform's.
  void AddProblem(std::string problem) { problems_.push_back(std::move(problem)); }

 private:
  std::vector<std::string> problems_;
  trevok_test::TempDirectory dir_;
  front_end::FrontEnd fe_;
  std::optional<sim::SimulatedFirmware> firmware_;
  sim::Volume *volume_ = nullptr;
  EFI_HANDLE driver_ = nullptr;
  uint64_t pagesBeforeLoad_ = 0;
  uint64_t poolBlocksBeforeLoad_ = 0;
};

}  // namespace reliability_test
