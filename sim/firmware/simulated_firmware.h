// The simulated firmware of one test: a board, its platform data written
// into the simulated platform, and the ZENTI handler that InvokeZentiSmi
// reaches while this object lives.
//
//   sim::Platform platform;
//   sim::Board board;
//   board.power.acPresent = false;
//   sim::SimulatedFirmware firmware(platform, board);
//   ... run the driver ...
//   firmware.handler().TakenFunctions();  // {0x83, 0x10, 0x1F, ...}
#pragma once

#include "sim/firmware/board.h"
#include "sim/firmware/platform_data.h"
#include "sim/firmware/zenti_handler.h"

namespace sim {

class Platform;

class SimulatedFirmware {
 public:
  explicit SimulatedFirmware(Platform &platform, Board board = Board());
  SimulatedFirmware(const SimulatedFirmware &) = delete;
  SimulatedFirmware &operator=(const SimulatedFirmware &) = delete;

  Board &board() { return board_; }
  ZentiHandler &handler() { return handler_; }
  const PlatformData::Addresses &addresses() const { return data_.addresses(); }

  // After changing the board's channel, signature, ACPI, PCI or reserved
  // memory: writes the platform data again.
  void RewritePlatformData() { data_.Rewrite(); }

 private:
  Board board_;
  PlatformData data_;
  ZentiHandler handler_;
};

}  // namespace sim
