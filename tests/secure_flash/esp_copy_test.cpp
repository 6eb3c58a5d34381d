// The capsule left on the EFI system partition before the hand-over: the
// volume chosen by [SecureUpdate] DeviceOrder, the kind of device and the
// "\EFI" folder; the file written, read back, and written again.
#include <gmock/gmock.h>

#include <memory>

#include "secure_fixture.h"

namespace secure_flash_test {
namespace {

using sim::DeviceKind;
using testing::HasSubstr;

struct VolumeSpec {
  DeviceKind kind;
  bool hasEfiFolder;
};

class EspCopyTest : public SecureFlashTest {
 protected:
  // Tests that need other settings rewrite platform.ini after this, and the later file is the one
  // that counts.
  EspCopyTest() { WriteFile("platform.ini", "[SecureUpdate]\nviaESP=1\n"); }

  // Volumes after the front end's own (a USB stick without "\EFI").
  void AddVolumes(const std::vector<VolumeSpec> &specs) {
    for (const VolumeSpec &spec : specs) {
      // Each added volume gets its own temporary directory, esp0, esp1 and so on. directories and
      // volumes share the same index.
      directories.push_back(std::make_unique<trevok_test::TempDirectory>("esp" + std::to_string(directories.size())));
      if (spec.hasEfiFolder) std::filesystem::create_directories(directories.back()->Path() / "EFI");
      volumes.push_back(&fe.AddVolume(directories.back()->Path(), spec.kind));
    }
  }
  std::optional<std::string> CapsuleFileOn(size_t volume) {
    // Returns no value when the volume has no capsule file at EFI/Pelmor/torvane.bin.
    return trevok_test::ReadHostFile(directories[volume]->Path() / "EFI" / "Pelmor" / "torvane.bin");
  }
  // The added volume that holds the capsule file; -1 when none does.
  int VolumeWithTheFile() {
    // If several volumes hold the file, the test fails and the last index found is returned.
    int found = -1;
    for (size_t i = 0; i < directories.size(); ++i)
      if (CapsuleFileOn(i)) {
        EXPECT_EQ(found, -1) << "the file on one volume only";
        found = static_cast<int>(i);
      }
    return found;
  }
  // The fixture's capsule bytes as a string, so they can be compared with what ReadHostFile
  // returns.
  std::string CapsuleText() { return std::string(capsule.begin(), capsule.end()); }

  std::vector<std::unique_ptr<trevok_test::TempDirectory>> directories;
  std::vector<sim::Volume *> volumes;
};

struct ChoiceRow {
  const char *name;
  const char *deviceOrder;  // nullptr: the default order eMMC, NVMe, SATA, ATAPI, USB
  std::vector<VolumeSpec> volumes;
  // In chosen, -1 means no volume holds the file and no hand-over happens.
  int chosen;  // index into volumes; -1: none, and no hand-over
};

class EspChoice : public EspCopyTest, public testing::WithParamInterface<ChoiceRow> {};

TEST_P(EspChoice, TakesTheFirstVolumeOfTheOrderWithAnEfiFolder) {
  const ChoiceRow &row = GetParam();
  // This replaces the constructor's platform.ini and adds DeviceOrder only when the row gives one.
  std::string ini = "[SecureUpdate]\nviaESP=1\n";
  if (row.deviceOrder != nullptr) ini += std::string("DeviceOrder=") + row.deviceOrder + "\n";
  WriteFile("platform.ini", ini);
  Start();
  AddVolumes(row.volumes);
  const bool ran = Run({u"CAP.BIN"});

  EXPECT_EQ(VolumeWithTheFile(), row.chosen);
  // ReadFile looks in the front end's own directory, not in any added volume.
  EXPECT_FALSE(ReadFile("EFI/Pelmor/torvane.bin")) << "never the front end's own stick";
  if (row.chosen < 0) {
    EXPECT_FALSE(ran);
    EXPECT_TRUE(HandOverCalls().empty()) << "no hand-over without the file";
    // Without the file, the run ends with an all-zero completion.
    EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
    return;
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(CapsuleFileOn(static_cast<size_t>(row.chosen)), CapsuleText());
  EXPECT_TRUE(ReceivedTheCapsule());
}

// The volume list's order differs from the device order in several rows, so the pick follows the
// kind, not the list position. With "SATA" five times, eMMC and NVMe volumes are passed over even
// with "\EFI", and a lone NVMe volume is not chosen at all.
INSTANTIATE_TEST_SUITE_P(
    Orders, EspChoice,
    testing::Values(
        ChoiceRow{"EmmcBeforeNvme", nullptr, {{DeviceKind::Nvme, true}, {DeviceKind::Emmc, true}}, 1},
        // An eMMC volume without "\EFI" is no system partition either.
        ChoiceRow{"EmmcWithoutEfiIsPassedOver", nullptr, {{DeviceKind::Emmc, false}, {DeviceKind::Nvme, true}}, 1},
        ChoiceRow{"NvmeWithoutEfiIsPassedOver", nullptr,
                  {{DeviceKind::Nvme, false}, {DeviceKind::Nvme, true}, {DeviceKind::Sata, true}}, 1},
        ChoiceRow{"SataBeforeAtapi", nullptr, {{DeviceKind::Atapi, true}, {DeviceKind::Sata, true}}, 1},
        ChoiceRow{"AtapiBeforeUsb", nullptr, {{DeviceKind::Usb, true}, {DeviceKind::Atapi, true}}, 1},
        // DeviceOrder=USB leaves 5, 2, 3, 4, 5: USB first, then NVMe.
        ChoiceRow{"UsbFirst", "USB", {{DeviceKind::Nvme, true}, {DeviceKind::Usb, true}}, 1},
        ChoiceRow{"UsbWithoutEfiThenNvme", "USB", {{DeviceKind::Usb, false}, {DeviceKind::Nvme, true}}, 1},
        ChoiceRow{"SataOnly", "SATA,SATA,SATA,SATA,SATA", {{DeviceKind::Emmc, true}, {DeviceKind::Sata, true}}, 1},
        // Names of no kind leave the default order in place.
        ChoiceRow{"UnknownKindsKeepTheDefault", "Floppy, Tape", {{DeviceKind::Usb, true}, {DeviceKind::Emmc, true}},
                  1},
        ChoiceRow{"NoEfiFolderAnywhere", nullptr,
                  {{DeviceKind::Emmc, false}, {DeviceKind::Nvme, false}, {DeviceKind::Sata, false}}, -1},
        ChoiceRow{"OrderWithoutThePresentKinds", "SATA,SATA,SATA,SATA,SATA", {{DeviceKind::Nvme, true}}, -1}),
    [](const testing::TestParamInfo<ChoiceRow> &info) { return std::string(info.param.name); });

TEST_F(EspCopyTest, AFirmwareThatTakesTheFileGetsNoDataPointer) {
  board.secureFlash.espMethod = true;
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  EXPECT_TRUE(Run({u"CAP.BIN"}));

  // Bit 0 of the probe's flags is the ESP method.
  EXPECT_EQ(Secure().calls.at(0).flags & 1, 1) << "the probe asks for the ESP method";
  const auto calls = HandOverCalls();
  ASSERT_EQ(calls.size(), 1u) << "in place even in reserved memory: there is nothing to copy";
  ASSERT_EQ(calls[0].pieces.size(), 3u);
  // The pieces hold offsets into the capsule, 0 and then 80000h, instead of memory addresses.
  EXPECT_EQ(calls[0].pieces[0].address, 0u) << "offsets in the capsule";
  EXPECT_EQ(calls[0].pieces[1].address, 0x80000u);
  ASSERT_EQ(Secure().capsules.size(), 1u);
  EXPECT_TRUE(Secure().capsules[0].fromEsp);
  EXPECT_TRUE(ReceivedTheCapsule());
}

TEST_F(EspCopyTest, WithoutTheFirmwaresEspMethodTheCapsuleTravelsAsWell) {
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  EXPECT_TRUE(Run({u"CAP.BIN"}));

  // Without the ESP method, the file is still written, and the capsule is also sent from memory,
  // so fromEsp is false.
  EXPECT_EQ(CapsuleFileOn(0), CapsuleText());
  ASSERT_EQ(Secure().capsules.size(), 1u);
  EXPECT_FALSE(Secure().capsules[0].fromEsp);
  EXPECT_TRUE(ReceivedTheCapsule());
}

TEST_F(EspCopyTest, AnEarlierCapsuleFileIsReplaced) {
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  // The older file is 4096 bytes longer than the capsule. The exact match after the run shows that
  // no trailing bytes of it remain.
  trevok_test::WriteHostFile(directories[0]->Path() / "EFI" / "Pelmor" / "torvane.bin",
                             std::string(capsule.size() + 4096, 'x'));
  EXPECT_TRUE(Run({u"CAP.BIN"}));
  EXPECT_EQ(CapsuleFileOn(0), CapsuleText());
}

TEST_F(EspCopyTest, AWrongReadBackIsWrittenAgain) {
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  // The first two writes read back wrong; the third matches.
  volumes[0]->Faults().corruptWrites = 2;
  EXPECT_TRUE(Run({u"CAP.BIN"}));
  EXPECT_EQ(CapsuleFileOn(0), CapsuleText()) << "the third write was good";
  EXPECT_TRUE(ReceivedTheCapsule());
}

TEST_F(EspCopyTest, ThreeWrongReadBacksEndTheRunBeforeAnyHandOver) {
  board.secureFlash.espMethod = true;
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  // Three bad read-backs end the run with the disk message, no hand-over and an all-zero
  // completion.
  volumes[0]->Faults().corruptWrites = 3;
  EXPECT_FALSE(Run({u"CAP.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("We were unable to upgrade BIOS. Please check your disk.\r\n"));
  EXPECT_TRUE(HandOverCalls().empty());
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

TEST_F(EspCopyTest, AShortReadBackFailsEveryTry) {
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  // Every write is cut at 1000h bytes, so each read-back is short and every try fails.
  volumes[0]->Faults().writeLimit = 0x1000;
  EXPECT_FALSE(Run({u"CAP.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("We were unable to upgrade BIOS. Please check your disk.\r\n"));
  EXPECT_TRUE(HandOverCalls().empty());
}

TEST_F(EspCopyTest, TheWaitingTimePassesBeforeEachReadBack) {
  WriteFile("platform.ini", "[SecureUpdate]\nviaESP=1\nViaESPCopyFileWaitingTime=2\n");
  Start();
  AddVolumes({{DeviceKind::Nvme, true}});
  // With one corrupt write there are two tries, each waiting 2 s, so the simulated clock must
  // advance at least 4 s.
  volumes[0]->Faults().corruptWrites = 1;
  const uint64_t before = fe.Platform().Clock().Nanoseconds();
  EXPECT_TRUE(Run({u"CAP.BIN"}));
  EXPECT_GE(fe.Platform().Clock().Nanoseconds() - before, 4'000'000'000ull) << "two tries of two seconds";
}

}  // namespace
}  // namespace secure_flash_test
