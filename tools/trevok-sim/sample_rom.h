// A sample BIOS image for a simulated board: the board's ROM size, code in
// the regions of its whole ROM map that hold code (with free space left
// erased, FFh), the storage regions erased, and a BVDT table naming the
// board's model with a new BIOS version, so that an update of it passes the
// model check and writes part of the flash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/firmware/board.h"

namespace simtool {

struct SampleRomOptions {
  std::string version = "1.01.00";  // at most 24 characters
  std::string model;                // empty: the board's model name; at most 25 characters
  // Build date and time, decimal (year from 2000).
  uint8_t year = 24, month = 6, day = 1, hour = 12, minute = 0, second = 0;
};

// The BVDT table: "$BVDT", then date, time, version and model, each after a '$'.
std::vector<uint8_t> BuildBvdt(const std::string &version, const std::string &model, const SampleRomOptions &date);

// Where the table goes: in the first OEM data region (0Ah) when the map has
// one, else 100h bytes into the region at the top of the ROM.
uint32_t SampleBvdtOffset(const sim::Board &board);

std::vector<uint8_t> BuildSampleRom(const sim::Board &board, const SampleRomOptions &options);

// A secure capsule around a BIOS image, as a secure board takes it: the
// capsule signature, the driver marker, the INI slot with the capsule's
// platform.ini text (the run's settings when the volume has none), then the
// BIOS image slot.
std::vector<uint8_t> BuildSampleCapsule(const std::vector<uint8_t> &bios, const std::string &ini);

}  // namespace simtool
