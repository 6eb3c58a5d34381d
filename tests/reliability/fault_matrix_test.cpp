// The fault matrix over the product's update runs, each through the front end
// on the simulated laptop: every ZENTI call of the clean run x every failure
// class (see fault_matrix.h for the rules each row checks).
#include <gtest/gtest.h>

#include "image_builders/rom_image.h"
#include "image_builders/secure_capsule.h"
#include "reliability/fault_matrix.h"

namespace reliability_test {
namespace {

using sim::FaultClass;

// A small flash keeps the matrix quick: 256 KiB of 4 KiB blocks.
constexpr uint32_t kRomSize = 0x40000;

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 12) * 13);
  return bytes;
}

// A new BIOS image for the default board: its model, a newer version.
Bytes NewBios() {
  Bytes image = Pattern(kRomSize, 0x77);
  const Bytes table = image_builders::encodeBvdtTable({.version = "1.01.00", .modelName = "TRV Simulated 14"});
  std::copy(table.begin(), table.end(), image.begin() + 0x800);
  return image;
}

void SmallFlash(Laptop &laptop) {
  laptop.board.flash.size = kRomSize;
  laptop.board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  laptop.board.flash.contents = Pattern(kRomSize, 0x11);
  laptop.WriteFile("platform.ini", std::string());
}

constexpr FaultClass kNotSupported = FaultClass::NotSupported;
constexpr FaultClass kPersisting = FaultClass::PersistentStatus;
constexpr FaultClass kCopy = FaultClass::FailedCopy;
constexpr FaultClass kAllFF = FaultClass::MalformedAnswer;
constexpr FaultClass kAll00 = FaultClass::ShortAnswer;

// Failures every run goes on after, as the code that meets them says.
const std::vector<IgnoredFailure> kIgnoredEverywhere = {
    {0x00, {},
     "variable reads: the override variables and SetupMode have their own rules for a failed read (both override "
     "variables deleted, secure boot taken as capable); the run goes on"},
    {0x1F, {}, "hook points: the callers go on whatever the firmware answers"},
    {0x83, {kNotSupported}, "no reserved memory: the channel uses page buffers"},
    {0x11, {kAllFF, kAll00},
     "the model name and version are only shown: the board's switches leave the model and version checks off"},
    {0x12, {kAllFF, kAll00},
     "the ROM map's lists carry no signature or size: spoilt entries read as regions of size 0 (skipped) or the "
     "list's end; the board has no private or protection region to lose"},
    {0x1D, {}, "the settings tables: the run goes on whatever 1Dh answers"},
    {0x19, {}, "the parameter words: the run goes on whatever 19h answers"},
    {0x48, {kNotSupported}, "the secure-flash probe: EFh means a platform without secure flash, the block route"},
    {0x4C, {kNotSupported},
     "the OEM secure-flash probe: EFh means a platform without OEM secure flash, the block route"},
    {0x41, {kPersisting, kCopy, kAllFF}, "the PFAT query: a failed or refusing answer means no PFAT support"},
    {0x14, {kAllFF, kAll00},
     "a block read answered with other bytes: the compare writes the block, the verify writes it again, the BVDT "
     "search finds none and writes its block in order; every block ends verified"},
    {0x16, {}, "EndProgram's completion: the run's result was given before it"},
};

TEST(FaultMatrix, ShellBiosUpdate) {
  const Scenario scenario{"shell BIOS update",
                          [](Laptop &laptop) {
                            SmallFlash(laptop);
                            laptop.WriteFile("BIOS.BIN", NewBios());
                          },
                          [](Laptop &laptop) { return laptop.RunShell({u"BIOS.BIN"}); }};
  std::vector<IgnoredFailure> ignored = kIgnoredEverywhere;
  ignored.push_back({0x1A, {kPersisting}, "the report after the flash: the flash is done and verified", 1});
  RunFaultMatrix(scenario, ignored);
}

}  // namespace
}  // namespace reliability_test
