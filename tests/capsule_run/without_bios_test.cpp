// A capsule without a BIOS image updates one kind of component: the first of
// sub-regions, EC, native ME, device firmware that it carries. Each failure
// ends the run with "Return To OS" and the type of the component that failed.
#include "capsule_run_fixture.h"

namespace capsule_run_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct WithoutBiosCase {
  const char *name;
  std::vector<SlotId> slots;  // filled with a small image each
  uint8_t updateType;         // after the run
  const char *branchLine;     // logged when the branch starts
  const char *reason;         // the trace reason of the run's end
  const char *notLogged;      // a branch that must not run
};
void PrintTo(const WithoutBiosCase &c, std::ostream *out) { *out << c.name; }

const WithoutBiosCase kCases[] = {
    // The ISH write is refused first: the PDT is not written and the type stays 1.
    {"IshThenPdt", {SlotId::Ish, SlotId::Pdt}, 1, "Update ISH without BIOS\r\n",
     "<=== UpdateBinaryWithoutBios (Update failed)", "Update PDT without BIOS"},
    {"RetimerAlone", {SlotId::Retimer, SlotId::RetimerParam}, 8, "Update Retimer without BIOS\r\n",
     "<=== UpdateBinaryWithoutBios (Update failed)", "Update EC without BIOS"},
    // A sub-region comes before the EC.
    {"TbtAndEc", {SlotId::Tbt, SlotId::Ec}, 5, "Update TBT without BIOS\r\n",
     "<=== UpdateBinaryWithoutBios (Update failed)", "Update EC without BIOS"},
    // The EC comes before native ME; the board's descriptor has no EC region
    // to write it into.
    {"EcAndMe", {SlotId::Ec, SlotId::Me}, 7, "Update EC without BIOS\r\n",
     "<=== UpdateBinaryWithoutBios (Update EC failed)", "Update Native ME only"},
    {"MeAndDeviceFirmware", {SlotId::Me, SlotId::OemId, SlotId::DeviceFw}, 6, "Update Native ME only\r\n",
     "<=== UpdateBinaryWithoutBios (Update Native ME failed)", "Update Device Firmware only"},
    // Device firmware sets no type.
    {"DeviceFirmware", {SlotId::DeviceFw}, 0, "Update Device Firmware only\r\n",
     "<=== UpdateBinaryWithoutBios (Update device firmware failed)", "Update Native ME only"},
    {"NothingAtAll", {}, 0, "===> UpdateBinaryWithoutBios", "<=== UpdateBinaryWithoutBios (Not supported binary)",
     "without BIOS"},
};

class WithoutBios : public CapsuleRunTest, public ::testing::WithParamInterface<WithoutBiosCase> {
 protected:
  WithoutBios() {
    board.flash.descriptorMap = sim::DescriptorLayout(kRomSize);
    // Not stopped by a power check: the branch comes before it.
    board.power.acPresent = false;
    // The firmware refuses every ME image, native or sub-region.
    for (uint8_t function : {0, 4, 5, 6, 7, 8, 9}) board.me.imageBiosStatus[function] = 0x8000000F;
    SetIni(kTraceToLog);
  }
};

TEST_P(WithoutBios, TakesTheFirstKindItCarries) {
  const WithoutBiosCase &c = GetParam();
  for (SlotId id : c.slots) SetSlot(id, Pattern(0x2000, static_cast<uint8_t>(id)));
  fe.Keys().PushChar(u' ');  // a failed write may wait for a key
  InstallProgress();
  Start();
  EXPECT_FALSE(RunCapsule());

  EXPECT_EQ(fe.Functions().GetUpdateType(), c.updateType);
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr(c.branchLine));
  EXPECT_THAT(log, HasSubstr(c.reason));
  EXPECT_THAT(log, Not(HasSubstr(c.notLogged)));
  EXPECT_THAT(log, HasSubstr("<=== UefrUzuviMain\r\n"));
  // Nothing of the BIOS: no loading lines, no power check, no block write.
  EXPECT_THAT(Console(), Not(HasSubstr("Loading New BIOS Image")));
  EXPECT_THAT(log, Not(HasSubstr("CheckPowerStatus")));
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x1A), 0u);
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
  EXPECT_TRUE(Progress().empty() || Progress().back() < 100);
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutBios, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WithoutBiosCase> &info) { return info.param.name; });

TEST_F(CapsuleRunTest, SubRegionsWithoutBiosAreWrittenInTurnAndReportAPartialFlash) {
  board.flash.descriptorMap = sim::DescriptorLayout(kRomSize);
  SetIni("[FlashComplete]\nAction=2\n");
  const std::vector<uint8_t> ish = Pattern(0x2000, 4), pdt = Pattern(0x2000, 5);
  SetSlot(SlotId::Ish, ish);
  SetSlot(SlotId::Pdt, pdt);
  InstallProgress();
  Start();
  EXPECT_TRUE(RunCapsule());

  ASSERT_EQ(live().me.images.size(), 2u);
  EXPECT_EQ(live().me.images[0].function, 4);
  EXPECT_EQ(live().me.images[0].data, ish);
  EXPECT_EQ(live().me.images[1].function, 5);
  EXPECT_EQ(live().me.images[1].data, pdt);
  EXPECT_TRUE(Flash() == oldFlash);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 2}}));
  ASSERT_FALSE(Progress().empty());
  EXPECT_EQ(Progress().back(), 100);
}

TEST_F(CapsuleRunTest, AnEmptyCapsuleIsNotSupported) {
  SetIni("");
  Start();
  EXPECT_FALSE(RunCapsule());

  // Without settings the run goes on with the defaults, then finds nothing.
  EXPECT_THAT(Console(), HasSubstr("Error:\r\nSettings buffer is empty!\r\n"));
  EXPECT_THAT(Console(), Not(HasSubstr("Load ini config failed!")));
  EXPECT_EQ(Taken(), update_body_test::Then(CapsuleOpening(), {Hook(0x00), Call(0x16)}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

}  // namespace
}  // namespace capsule_run_test
