// A sample BIOS image for a simulated board: the board's ROM size, code in
// the regions of its whole ROM map that hold code (with free space left
// erased, FFh), the storage regions erased, and a BVDT table naming the
// board's model with a new BIOS version, so that an update of it passes the
// model check and writes part of the flash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/firmware/board.h"

namespace simtool {

// The BVDT table's two texts as the driver reads them: ASCII, padded with
// NULs; a full field runs up to the next '$'.
struct BvdtField {
  std::string_view name;
  size_t width;  // characters
};
inline constexpr BvdtField kBvdtVersion{"version", 24};
inline constexpr BvdtField kBvdtModel{"model", 25};

// Why the text cannot go into the field, or nullopt when it can (an empty
// text can): not printable ASCII, or too long ("\"1.2.3...\" is 30 characters; the image's
// version field holds at most 24 characters").
std::optional<std::string> BvdtTextProblem(const BvdtField &field, const std::string &text);

struct SampleRomOptions {
  std::string version = "1.01.00";  // fits kBvdtVersion
  std::string model;                // empty: the board's model name; fits kBvdtModel
  // Build date and time, decimal (year from 2000).
  uint8_t year = 24, month = 6, day = 1, hour = 12, minute = 0, second = 0;
};

// The BVDT table: "$BVDT", then date, time, version and model, each after a
// '$'. Throws std::invalid_argument with the BvdtTextProblem of a text.
std::vector<uint8_t> BuildBvdt(const std::string &version, const std::string &model, const SampleRomOptions &date);

// Where the table goes: in the first OEM data region (0Ah) when the map has
// one, else 100h bytes into the region at the top of the ROM.
uint32_t SampleBvdtOffset(const sim::Board &board);

// Throws std::invalid_argument when a text does not fit (the board's model
// name too) or the ROM has no room for the table.
std::vector<uint8_t> BuildSampleRom(const sim::Board &board, const SampleRomOptions &options);

// A secure capsule around a BIOS image, as a secure board takes it: the
// capsule signature, the driver marker, the INI slot with the capsule's
// platform.ini text (the run's settings when the volume has none), then the
// BIOS image slot.
std::vector<uint8_t> BuildSampleCapsule(const std::vector<uint8_t> &bios, const std::string &ini);

}  // namespace simtool
