// The fault matrix over the product's update runs, each through the front end
// on the simulated laptop: every ZENTI call of the clean run x every failure
// class (see fault_matrix.h for the rules each row checks).
#include <gtest/gtest.h>

#include "image_builders/pfat_image.h"
#include "image_builders/rom_image.h"
#include "image_builders/secure_capsule.h"
#include "reliability/fault_matrix.h"

namespace reliability_test {
namespace {

using sim::FaultClass;

// A small flash keeps the matrix quick: 256 KiB of 4 KiB blocks.
constexpr uint32_t kRomSize = 0x40000;
// The flash sits just under 4 GiB, so the base is worked out in 64 bits before narrowing:
// 0x100000000 - 0x40000 = 0xFFFC0000, the same base the PFAT image is built for below.
constexpr uint32_t kRomBase = static_cast<uint32_t>(0x100000000ull - kRomSize);

// Each byte is i*7 + seed + (i >> 12)*13, cut to 8 bits. The (i >> 12) term is the 4 KiB block's
// index, so equal offsets in different blocks differ. For example, i = 0x1000 with seed 0x11 gives
// 0x00 + 0x11 + 0x0D = 0x1E. Two seeds differ at every byte by their difference mod 256, so each
// block of a new image differs from the old flash.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 12) * 13);
  return bytes;
}

// A new BIOS image for the default board: its model, a newer version.
Bytes NewBios() {
  // Seed 0x77 against the flash's 0x11 makes every byte differ, so the compare finds every block
  // to write.
  Bytes image = Pattern(kRomSize, 0x77);
  const Bytes table = image_builders::encodeBvdtTable({.version = "1.01.00", .modelName = "TRV Simulated 14"});
  // The BVDT table overwrites the pattern from offset 0x800; it must fit inside the image, which
  // the 256 KiB size leaves room for.
  std::copy(table.begin(), table.end(), image.begin() + 0x800);
  return image;
}

// The base board for every scenario: a 256 KiB flash with its whole-ROM map and contents of seed
// 0x11, and an empty platform.ini.
void SmallFlash(Laptop &laptop) {
  laptop.board.flash.size = kRomSize;
  laptop.board.flash.wholeRomMap = sim::DefaultWholeRomMap(kRomSize);
  laptop.board.flash.contents = Pattern(kRomSize, 0x11);
  laptop.WriteFile("platform.ini", std::string());
}

// Short names so the tables of ignored failures below stay readable.
constexpr FaultClass kNotSupported = FaultClass::NotSupported;
constexpr FaultClass kOther = FaultClass::OtherStatus;
constexpr FaultClass kPersisting = FaultClass::PersistentStatus;
constexpr FaultClass kCopy = FaultClass::FailedCopy;
constexpr FaultClass kAllFF = FaultClass::MalformedAnswer;
constexpr FaultClass kAll00 = FaultClass::ZeroedAnswer;

// Failures every run goes on after, as the code that meets them says.
const std::vector<IgnoredFailure> kIgnoredEverywhere = {
    {0x00, {kNotSupported, kOther, kPersisting, kCopy, kAllFF, kAll00},
     "variable reads: the override variables and SetupMode have their own rules for a failed read (both override "
     "variables deleted, secure boot taken as capable); SetupMode's value is not looked at (a record of zeros is a "
     "readable variable, one of FFh an oversized answer, a failed read); the run goes on"},
    {0x1F, {}, "hook points: the callers go on whatever the firmware answers"},
    {0x83, {kNotSupported}, "no reserved memory: the channel uses page buffers"},
    {0x11, {kAllFF, kAll00},
     "the model name and version are only shown: the board's switches leave the model and version checks off"},
    {0x12, {kAllFF, kAll00},
     "the ROM map's lists carry no signature or size: spoilt entries read as regions of size 0 (skipped) or the "
     "list's end; the board has no private or protection region to lose"},
    {0x1D, {}, "the settings tables: the run goes on whatever 1Dh answers"},
    {0x19, {}, "the parameter words: the run goes on whatever 19h answers"},
    {0x48, {kNotSupported}, "the secure-flash probe: EFh means a platform without secure flash, the block route", 0},
    {0x4C, {kNotSupported},
     "the OEM secure-flash probe: EFh means a platform without OEM secure flash, the block route", 0},
    {0x41, {kPersisting, kCopy, kAllFF}, "the PFAT query: a failed or refusing answer means no PFAT support", 0},
    {0x14, {kAllFF, kAll00},
     "a block read answered with other bytes: the compare writes the block, the verify writes it again, the BVDT "
     "search finds none and writes its block in order; every block ends verified"},
    {0x16, {}, "EndProgram's completion: the run's result was given before it"},
};

// The OEM/ODM call after the flash: its answer is not tested.
const IgnoredFailure kClosingReport = {0x1A, {kPersisting}, "the report after the flash: the flash is done and verified", 1};

// The plain shell run: the image file named on the command line goes through the block route.
TEST(FaultMatrix, ShellBiosUpdate) {
  const Scenario scenario{"shell BIOS update",
                          [](Laptop &laptop) {
                            SmallFlash(laptop);
                            laptop.WriteFile("BIOS.BIN", NewBios());
                          },
                          [](Laptop &laptop) { return laptop.RunShell({u"BIOS.BIN"}); }};
  std::vector<IgnoredFailure> ignored = kIgnoredEverywhere;
  // The closing report goes after the shared entries; no shared entry names 1Ah, so its place does
  // not change which entry matches.
  ignored.push_back(kClosingReport);
  RunFaultMatrix(scenario, ignored);
}

// A scenario's own entries, then the shared ones (the first entry that
// matches a row holds).
std::vector<IgnoredFailure> WithShared(std::vector<IgnoredFailure> own) {
  // The scenario's own entries come first, because the first entry that matches a row holds. In
  // SecureCapsuleHandOver, its 48h NotSupported entry marked fallback must win over the shared 48h
  // NotSupported entry, which has no fallback.
  own.insert(own.end(), kIgnoredEverywhere.begin(), kIgnoredEverywhere.end());
  return own;
}

TEST(FaultMatrix, CapsuleBiosUpdate) {
  const Scenario scenario{"capsule BIOS update",
                          [](Laptop &laptop) {
                            SmallFlash(laptop);
                            laptop.slots.setData(image_slots::SlotId::Bios, NewBios());
                            // The capsule's settings text, given in the Ini slot beside the BIOS
                            // image.
                            const std::string ini = "[FlashComplete]\nAction=2\n";
                            laptop.slots.setData(image_slots::SlotId::Ini, Bytes(ini.begin(), ini.end()));
                          },
                          [](Laptop &laptop) { return laptop.RunCapsule(); }};
  // The capsule run meets the same closing report as the shell run, so it takes that entry too.
  RunFaultMatrix(scenario, WithShared({kClosingReport}));
}

TEST(FaultMatrix, EcUpdate) {
  const Scenario scenario{"EC update",
                          [](Laptop &laptop) {
                            SmallFlash(laptop);
                            // The EC image (0x20000 bytes) is half the ROM, which is why the run
                            // reads the region map (17h) to decide whether it is a BIOS-region
                            // image.
                            laptop.board.ec.parts = {0x40000};
                            laptop.WriteFile("EC.BIN", Pattern(0x20000, 0xEC));
                          },
                          [](Laptop &laptop) { return laptop.RunShell({u"EC.BIN", u"-ecp"}); }};
  // Both entries cover only the first call of their function, so later 17h or 48h calls in the run
  // are still checked.
  const std::vector<IgnoredFailure> ignored = WithShared({
      {0x17, {kOther, kPersisting, kCopy, kAllFF, kAll00},
       "the region map read to tell a BIOS-region image: an image smaller than the ROM whose map cannot be read (or "
       "whose BIOS region is of another size) is no BIOS-region image, the EC route goes on",
       0},
      {0x48, {kOther, kPersisting},
       "the secure-flash probe: a status other than 0 and EFh means a secure platform, where the run only leaves out "
       "its closing pause",
       0},
  });
  RunFaultMatrix(scenario, ignored);
}

TEST(FaultMatrix, SecureCapsuleHandOver) {
  const Scenario scenario{"secure-capsule hand-over",
                          [](Laptop &laptop) {
                            SmallFlash(laptop);
                            // Secure flash is on for the clean run; the fallback below turns it
                            // off, so that the legacy run bounds the memory kept by the rows
                            // marked fallback.
                            laptop.board.secureFlash.supported = true;
                            laptop.WriteFile("CAP.BIN",
                                             image_builders::SecureCapsuleBuilder().withDriver().bios(NewBios()).build());
                          },
                          [](Laptop &laptop) { return laptop.RunShell({u"CAP.BIN"}); },
                          [](Laptop &laptop) { laptop.board.secureFlash.supported = false; }};
  // These 48h entries shadow the shared 48h NotSupported entry. Only EFh and a failed copy lead to
  // the fallback route; another status keeps the secure route.
  const std::vector<IgnoredFailure> ignored = WithShared({
      {0x48, {kNotSupported, kCopy},
       "the secure-flash probe: EFh or no answer means a legacy platform, where the capsule's BIOS image goes through "
       "the block route",
       0, true},
      {0x48, {kOther},
       "the secure-flash probe: a status other than 0 and EFh means the firmware knows 48h, a secure platform", 0},
      {0x48, {kAllFF, kAll00},
       "the flag record only tells the ESP method: without the \"$EXO\" signature its flags read 0; the status comes "
       "in AL"},
      {0x4C, {kOther, kPersisting},
       "the OEM secure-flash probe: a status other than 0 and EFh means an OEM secure platform; a secure platform's "
       "capsule takes the 48h route first",
       0},
      {0x01, {kNotSupported, kOther, kPersisting, kCopy},
       "the override variables stored before the hand-over: a shell run whose store fails still hands the capsule "
       "over",
       0},
  });
  RunFaultMatrix(scenario, ignored);
}

// A blob of two devices' records {u8 type; u32 size; data}, in a capsule
// without a BIOS image; each device takes its image in blocks of 2 KiB.
struct DeviceImage {
  uint8_t type;
  uint32_t size;
};
// Two devices: type 05h with 0x2000 bytes (4 blocks) and type 09h with 0x800 bytes (1 block).
constexpr DeviceImage kDeviceImages[] = {{0x05, 0x2000}, {0x09, 0x800}};

TEST(FaultMatrix, DeviceFirmwareUpdate) {
  const Scenario scenario{
      "device-firmware update",
      [](Laptop &laptop) {
        SmallFlash(laptop);
        Bytes blob;
        for (const DeviceImage &image : kDeviceImages) {
          sim::SimDevice device;
          device.type = image.type;
          device.blockSize = 0x800;
          // Each size must be a multiple of the 2 KiB block size: 0x2000 / 0x800 = 4.
          device.blockCount = image.size / device.blockSize;
          laptop.board.deviceFirmware.devices.push_back(device);
          blob.push_back(image.type);
          // The size goes in little-endian order: 0x2000 becomes 00 20 00 00.
          for (int i = 0; i < 4; ++i) blob.push_back(static_cast<uint8_t>(image.size >> (8 * i)));
          const Bytes data = Pattern(image.size, image.type);
          blob.insert(blob.end(), data.begin(), data.end());
        }
        laptop.slots.setData(image_slots::SlotId::DeviceFw, blob);
      },
      [](Laptop &laptop) {
        // Run the capsule first, then check the live device state.
        const bool result = laptop.RunCapsule();
        for (const DeviceImage &image : kDeviceImages) {
          // The check reads the live board after the run, not the prepared one.
          const sim::SimDevice *device = laptop.live().deviceFirmware.Find(image.type);
          const Bytes expected = Pattern(image.size, image.type);
          // Only a TRUE result is held to its claim, since after a FALSE result a device may hold
          // anything. Only the first image-size bytes are compared, so a device holding more than
          // its image still passes.
          if (result && (device->contents.size() < expected.size() ||
                         !std::equal(expected.begin(), expected.end(), device->contents.begin())))
            laptop.AddProblem("the run returned TRUE, but device " + std::to_string(image.type) +
                              " does not hold its image");
        }
        return result;
      }};
  const std::vector<IgnoredFailure> ignored = WithShared({
      {0x10, {kAllFF, kAll00},
       "the platform status record holds the power state, the vendor ID, the BVDT switch and the command filter "
       "(permission and version come in registers): a capsule without a BIOS image checks no power and takes no "
       "options",
       0},
  });
  // The 10h entry is the only one this scenario adds to the shared ones.
  RunFaultMatrix(scenario, ignored);
}

// A signed PFAT image of the new BIOS in blocks of 64 KiB, on a platform that
// takes PFAT updates; without PFAT support the run writes its FD through the
// block update.
TEST(FaultMatrix, PfatUpdate) {
  const Scenario scenario{"PFAT update",
                          [](Laptop &laptop) {
                            SmallFlash(laptop);
                            // PFAT support starts on; the fallback turns it off, so that the clean
                            // block-route run bounds the rows marked fallback.
                            laptop.board.extraData.pfatSupported = true;
                            const image_builders::PfatImage pfat{
                                .rom = NewBios(), .romBlockSize = 0x10000, .flashBase = kRomBase};
                            laptop.WriteFile("BIOS.BIN", pfat.build());
                          },
                          [](Laptop &laptop) { return laptop.RunShell({u"BIOS.BIN"}); },
                          [](Laptop &laptop) { laptop.board.extraData.pfatSupported = false; }};
  // The first 41h entry shadows the shared one: it adds NotSupported and marks all its classes as
  // fallback. A zeroed answer alone keeps the PFAT route.
  const std::vector<IgnoredFailure> ignored = WithShared({
      {0x41, {kNotSupported, kPersisting, kCopy, kAllFF},
       "the PFAT query: a failed or refusing answer means no PFAT support, and a PFAT image's FD goes through the "
       "block update",
       0, true},
      {0x41, {kAll00}, "the PFAT query: only the answer's flag bit 15 refuses, a record of zeros leaves PFAT supported",
       0},
      {0x4C, {kOther, kPersisting},
       "the OEM secure-flash probe: a status other than 0 and EFh means an OEM secure platform; on a PFAT platform a "
       "PFAT image takes the 42h route first",
       0},
      {0x17, {kAllFF, kAll00},
       "the PFAT block table: a region map without a BIOS region (a list that ends at once, or of other types) puts "
       "the BIOS base at the ROM base",
       0},
      kClosingReport,
  });
  // Every row of this run is checked against the entries above, the scenario's own first.
  RunFaultMatrix(scenario, ignored);
}

}  // namespace
}  // namespace reliability_test
