// A shell-mode BIOS update on a 1 MiB simulated flash (4 KiB blocks from
// FFF00000h) that holds an old BIOS: the test writes the new image and
// platform.ini, runs the driver as the front end does and reads back the
// flash, the firmware calls around the writes and what the firmware was told.
#pragma once

#include <string>
#include <vector>

#include "image_builders/bytes.h"
#include "image_builders/rom_image.h"
#include "shell_run/shell_run_fixture.h"
#include "sim/firmware/flash_store.h"

namespace update_body_test {

using image_builders::Bytes;
using shell_run_test::Call;
using shell_run_test::Hook;
using shell_run_test::TakenCall;

inline constexpr uint32_t kRomSize = 0x100000;
inline constexpr uint32_t kRomBase = 0xFFF00000;
inline constexpr uint32_t kBlock = 0x1000;

// Bytes that differ from block to block and from one seed to another, so a
// block written in the wrong place or not at all shows.
inline Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 12) * 13);
  return bytes;
}

// The image's BVDT table: the default board's model and a newer version, so
// that the model and version checks pass when they are due.
// (An image too small to hold it is left as it is.)
inline constexpr size_t kBvdtOffset = 0x800;
inline Bytes WithBvdt(Bytes image, const std::string &model = "TRV Simulated 14",
                      const std::string &version = "1.01.00") {
  const Bytes table = image_builders::encodeBvdtTable({.version = version, .modelName = model});
  if (image.size() < kBvdtOffset + table.size()) return image;
  std::copy(table.begin(), table.end(), image.begin() + kBvdtOffset);
  return image;
}

inline Bytes Slice(const Bytes &bytes, size_t at, size_t size) {
  return Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}

inline Bytes Join(const Bytes &a, const Bytes &b) {
  Bytes joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

// The firmware calls every run makes before the update body (no override
// variable is left to delete), up to the settings (1Dh) and parameter words
// (19h) passed on.
inline std::vector<TakenCall> RunOpening() {
  return {Call(0x83), Call(0x10), Hook(0x01), Call(0x11), Call(0x1E), Call(0x13), Call(0x00),
          Call(0x1C), Call(0x00), Call(0x00), Call(0x12), Call(0x1D), Call(0x19)};
}

inline std::vector<TakenCall> Then(std::vector<TakenCall> calls, const std::vector<TakenCall> &more) {
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

class UpdateBodyTest : public shell_run_test::ShellRunTest {
 protected:
  UpdateBodyTest() : oldFlash(Pattern(kRomSize, 0x11)), newImage(WithBvdt(Pattern(kRomSize, 0x77))) {
    board.flash.size = kRomSize;
    board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
    board.flash.contents = oldFlash;
    WriteFile("platform.ini", "");
  }

  void WriteImage(const std::string &name, const Bytes &bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes Flash() { return sim::FlashImage(live().flash); }
  // The taken calls without the reads and writes of the flash (14h, 15h).
  std::vector<TakenCall> TakenAroundRomAccess() {
    std::vector<TakenCall> calls;
    for (const TakenCall &call : Taken())
      if (call.function != 0x14 && call.function != 0x15) calls.push_back(call);
    return calls;
  }
  std::vector<sim::OemOdmReport> Reports() { return live().oemOdmReports; }
  bool Contains(const std::string &text) { return Console().find(text) != std::string::npos; }

  const Bytes oldFlash;
  const Bytes newImage;
};

}  // namespace update_body_test
