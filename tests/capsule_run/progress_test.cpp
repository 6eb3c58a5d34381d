// The overall percentage the firmware's progress protocol is given: the
// bytes of the phases before the reporting one, plus its own, over the
// capsule's total.
#include "capsule_run_fixture.h"
#include "control/config/settings_walker.h"
#include "control/output/capsule_progress.h"
#include "control/run/run_setup.h"

namespace capsule_run_test {
namespace {

struct PercentCase {
  const char *name;
  uint32_t phase;
  uint32_t done;
  uint8_t percent;
};
void PrintTo(const PercentCase &c, std::ostream *out) { *out << c.name; }

// Slot sizes: EC 1000h, ISH 2000h, PDT 3000h, IOM 4000h, MG PHY 5000h,
// TBT 6000h, retimer 7000h, native ME 8000h; the total is 24000h.
const PercentCase kBinaryCases[] = {
    {"IshStartsAfterTheEc", 4, 0, 2},            // 1000h of 24000h
    {"PdtAfterEcAndIsh", 5, 0x1800, 12},         // (3000h + 1800h) of 24000h
    {"RetimerDone", 9, 0x7000, 77},              // 1C000h
    {"NativeMeDoneIsAll", 10, 0x8000, 100},
    {"EcRegionCountsFromZero", 11, 0x1000, 2},
    {"BiosCountsFromZero", 1, 0x4800, 12},
    {"Complete", 12, 0, 100},
    {"PhaseZeroHasNoBase", 0, 0x4800, 12},
    {"UnknownPhaseHasNoBase", 13, 0x4800, 12},
    {"HugePhaseHasNoBase", 0xFFFFFFFF, 0, 0},
    {"MoreThanThePhaseHoldsStopsAt100", 10, 0xFFFFFFFF, 100},
};

class CapsuleProgressTest : public CapsuleRunTest {
 protected:
  // What a capsule run has done when it computes the totals.
  void OpenChannel() {
    InitialIniConfig();
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(CallingNecessarySmi());
  }
  void SetSized(SlotId id, uint32_t size) { SetSlot(id, Bytes(size, 0xA5)); }
};

class BinaryPercent : public CapsuleProgressTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(BinaryPercent, AddsThePhasesBefore) {
  const PercentCase &c = GetParam();
  const SlotId kinds[] = {SlotId::Ec,    SlotId::Ish, SlotId::Pdt,     SlotId::Iom,
                          SlotId::Mgphy, SlotId::Tbt, SlotId::Retimer, SlotId::Me};
  uint32_t size = 0x1000;
  for (SlotId id : kinds) {
    SetSized(id, size);
    size += 0x1000;
  }
  InstallProgress();
  Start();
  OpenChannel();
  ASSERT_TRUE(InitBinaryCapsuleUpdateProgress());
  EXPECT_EQ(CalculateCapsuleUpdatePercentage(c.phase, c.done), c.percent);
  UpdateCapsuleUpdatePercentage(c.phase, c.done);
  EXPECT_EQ(Progress(), std::vector<uint8_t>{c.percent});
}

INSTANTIATE_TEST_SUITE_P(Table, BinaryPercent, ::testing::ValuesIn(kBinaryCases),
                         [](const ::testing::TestParamInfo<PercentCase> &info) { return info.param.name; });

// 32 MiB ROM, 8 MiB device firmware, 128 KiB EC: halfway through the BIOS
// is 16 MiB of 40.125 MiB.
TEST_F(CapsuleProgressTest, RomCapsuleCountsTheRomSizeForTheBios) {
  board.flash.size = 32u << 20;
  board.flash.wholeRomMap = sim::DefaultWholeRomMap(board.flash.size);
  board.flash.contents.clear();
  board.flash.privateRegions.clear();
  SetSized(SlotId::Bios, 16);  // any size: the ROM's counts
  SetSized(SlotId::DeviceFw, 8u << 20);
  SetSized(SlotId::Ec, 128u << 10);
  InstallProgress();
  Start();
  OpenChannel();
  ASSERT_TRUE(InitRomCapsuleUpdateProgress());
  EXPECT_EQ(CalculateCapsuleUpdatePercentage(1, 16u << 20), 39);
  // Device firmware counts from the ROM and the records written before.
  SetDeviceFirmwareSizeBase(4u << 20);
  EXPECT_EQ(CalculateCapsuleUpdatePercentage(2, 0), 89);  // 36 MiB
  // The base is at most the slot's size.
  SetDeviceFirmwareSizeBase(0xFFFFFFFF);
  EXPECT_EQ(CalculateCapsuleUpdatePercentage(2, 0), 99);  // 40 MiB
  // The EC counts from the ROM and the whole device firmware.
  EXPECT_EQ(CalculateCapsuleUpdatePercentage(3, 128u << 10), 100);
}

TEST_F(CapsuleProgressTest, NothingCountedIsZeroPercentThroughout) {
  SetSized(SlotId::DeviceFw, 0x1000);  // not part of the binary total
  InstallProgress();
  Start();
  OpenChannel();
  ASSERT_TRUE(InitBinaryCapsuleUpdateProgress());
  for (uint32_t phase : {1u, 2u, 4u, 12u}) EXPECT_EQ(CalculateCapsuleUpdatePercentage(phase, 0x800), 0) << phase;
}

TEST_F(CapsuleProgressTest, WithoutTheProtocolNothingIsReported) {
  SetSized(SlotId::Ec, 0x1000);
  Start();
  OpenChannel();
  EXPECT_FALSE(InitBinaryCapsuleUpdateProgress());
  EXPECT_FALSE(InitRomCapsuleUpdateProgress());
  UpdateCapsuleUpdatePercentage(12, 0);
  EXPECT_EQ(fe.Platform().Progress(), nullptr);
}

}  // namespace
}  // namespace capsule_run_test
