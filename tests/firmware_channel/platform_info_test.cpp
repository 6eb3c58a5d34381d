// ZENTI 11h (model name, BIOS version, BIOS control switches) and 1Ch
// (anti-theft state).
#include "channel_fixture.h"
#include "firmware/platform/anti_theft.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"

namespace {

// Each row pairs the firmware's BIOS switch byte, the extend switch word and the PCI subsystem
// vendor ID with the eight flag bytes that GetBiosControlSwitch is expected to give.
struct SwitchCase {
  const char *name;
  uint8_t biosSwitch;
  uint32_t extendSwitch;
  uint16_t pciVendor;
  // CheckModelName, CheckModelVersion, DisplayModelName, DisplayModelVersion,
  // AllowSameVersionUpdate, CompareBeforeWrite, VerifyFileChecksum, AllowAlpCommand
  std::array<uint8_t, 8> flags;
};

class BiosSwitchDecoding : public ChannelTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BiosSwitchDecoding, GivesTheEightFlags) {
  const SwitchCase &c = GetParam();
  // The board is set before Open so that the simulated firmware answers 11h with these switches
  // and the host bridge reports this vendor.
  board.identity.biosSwitch = c.biosSwitch;
  board.identity.extendSwitch = c.extendSwitch;
  board.pci.subsystemVendorId = c.pciVendor;
  Open();
  // The PCI vendor is read before 11h because the AllClearOnAlpVendor row expects AllowAlpCommand
  // to be set by vendor 0x7A62 alone, with no switch bit.
  ASSERT_TRUE(ReadSubsystemVendorId(nullptr));
  ASSERT_TRUE(SMI_GetPlatformInfo(nullptr));
  BiosControlSwitch flags;
  GetBiosControlSwitch(&flags);
  // Takes the first eight bytes of BiosControlSwitch as the eight flags, in the order listed in
  // SwitchCase.
  EXPECT_EQ(Bytes(reinterpret_cast<uint8_t *>(&flags), reinterpret_cast<uint8_t *>(&flags) + 8),
            Bytes(c.flags.begin(), c.flags.end()));
  // The two query helpers must agree with the record: ALP follows flag 7, and the compare query is
  // the inverse of flag 5.
  EXPECT_EQ(IsAlpCommandAllowed(), c.flags[7]);
  EXPECT_EQ(IsCompareBeforeWriteDisabled(), c.flags[5] == 0);
}

// In these rows bits 0x0F together switch on the two model checks, same-version update and
// checksum verification. Bits 0x70 switch off both displays and the compare. AllowAlpCommand needs
// bit 0x80 together with extend switch 1, or vendor 0x7A62.
INSTANTIATE_TEST_SUITE_P(
    Table, BiosSwitchDecoding,
    ::testing::Values(SwitchCase{"AllClear", 0x00, 0, 0x7A84, {0, 0, 1, 1, 0, 1, 0, 0}},
                      SwitchCase{"AllClearOnAlpVendor", 0x00, 0, 0x7A62, {0, 0, 1, 1, 0, 1, 0, 1}},
                      SwitchCase{"ChecksOn", 0x0F, 0, 0x7A84, {1, 1, 1, 1, 1, 1, 1, 0}},
                      SwitchCase{"DisplayAndCompareOff", 0x70, 0, 0x7A84, {0, 0, 0, 0, 0, 0, 0, 0}},
                      SwitchCase{"AlpAllowed", 0x80, 1, 0x7A84, {0, 0, 1, 1, 0, 1, 0, 1}},
                      SwitchCase{"AlpBitWithoutExtend", 0x80, 0, 0x7A84, {0, 0, 1, 1, 0, 1, 0, 0}},
                      SwitchCase{"ExtendWithoutAlpBit", 0x00, 1, 0x7A84, {0, 0, 1, 1, 0, 1, 0, 0}},
                      SwitchCase{"Everything", 0xFF, 0xFFFFFFFF, 0x7A84, {1, 1, 0, 0, 1, 0, 1, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// Checks the decoded texts, and also the single 11h request the firmware saw.
TEST_F(ChannelTest, ModelNameAndVersionAndTheRequestRecord) {
  board.identity.modelName = u"TRV Model 15";
  board.identity.biosVersion = u"2.10.07";
  Open();
  PlatformInfo info;
  ASSERT_TRUE(SMI_GetPlatformInfo(&info));
  EXPECT_EQ(std::u16string(info.ModelName), u"TRV Model 15");
  EXPECT_EQ(std::u16string(info.Version), u"2.10.07");
  const std::vector<sim::ZentiCall> calls = handler().CallsTo(0x11);
  ASSERT_EQ(calls.size(), 1u);
  // The request record holds "$BUFFER_" followed by a little-endian size of 4096. It is read from
  // the address that was passed in ESI.
  const Bytes input = Memory(calls[0].in.esi, 12);
  EXPECT_EQ(std::string(input.begin(), input.begin() + 8), "$BUFFER_");
  EXPECT_EQ(Le32At(input, 8), 4096u);
  // ESI points at SMI buffer 2 for the input and EDI at SMI buffer 1 for the answer. ECX is zero.
  EXPECT_EQ(calls[0].in.esi, GetSmiPhysicalBuffer(SMI_BUFFER_2)->Address);
  EXPECT_EQ(calls[0].in.edi, GetSmiPhysicalBuffer(SMI_BUFFER_1)->Address);
  EXPECT_EQ(calls[0].in.ecx, 0u);
}

// An empty model name is reported as "N/A". A 128-character version comes back whole, and building
// a u16string from the field also checks that it ends in a terminator.
TEST_F(ChannelTest, EmptyTextsReadNotAvailableAndLongOnesStayTerminated) {
  board.identity.modelName = u"";
  board.identity.biosVersion = std::u16string(128, u'9');
  Open();
  PlatformInfo info;
  ASSERT_TRUE(SMI_GetPlatformInfo(&info));
  EXPECT_EQ(std::u16string(info.ModelName), u"N/A");
  EXPECT_EQ(std::u16string(info.Version), std::u16string(128, u'9'));
}

TEST_F(ChannelTest, ModelNameOfThirtyTwoCharactersIsKeptWhole) {
  board.identity.modelName = std::u16string(32, u'M');
  Open();
  PlatformInfo info;
  ASSERT_TRUE(SMI_GetPlatformInfo(&info));
  EXPECT_EQ(std::u16string(info.ModelName), std::u16string(32, u'M'));
}

// The first answer 21h fails and is asked again; the second answer succeeds, so there are two
// calls. Later calls use the kept result: the changed live name is not seen and no third 11h is
// made.
TEST_F(ChannelTest, PlatformInfoIsAskedOnceAndRetriedOnAnyFailure) {
  Open();
  handler().ScriptStatuses(0x11, {0x21, 0x00});
  ASSERT_TRUE(SMI_GetPlatformInfo(nullptr));
  EXPECT_EQ(handler().CountCalls(0x11), 2u);
  live().identity.modelName = u"Changed";
  PlatformInfo info;
  ASSERT_TRUE(SMI_GetPlatformInfo(&info));
  EXPECT_EQ(std::u16string(info.ModelName), u"TRV Simulated 14");
  EXPECT_EQ(handler().CountCalls(0x11), 2u);
}

// SMIErrorRetry 1 gives two tries. The failure is also kept for the load, so it still fails with
// no new call even after the faults are cleared.
TEST_F(ChannelTest, FailedPlatformInfoStaysFailedForTheLoad) {
  IniSettings.Others.SMIErrorRetry = 1;
  Open();
  handler().SetStanding(0x11, sim::ScriptStep::Status(0x21));
  EXPECT_FALSE(SMI_GetPlatformInfo(nullptr));
  EXPECT_EQ(handler().CountCalls(0x11), 2u);
  handler().ClearFaults(0x11);
  PlatformInfo info;
  EXPECT_FALSE(SMI_GetPlatformInfo(&info));
  EXPECT_EQ(handler().CountCalls(0x11), 2u);
}

// cl is the value the simulated 1Ch puts in CL. allowed is the expected SMI_CheckATpStatus result
// and present the expected IsATpPresent result.
struct AntiTheftCase {
  const char *name;
  uint8_t cl;
  bool allowed;
  const char *text;  // on the console, or ""
  bool present;
};

class AntiTheftDecoding : public ChannelTest, public ::testing::WithParamInterface<AntiTheftCase> {};

TEST_P(AntiTheftDecoding, RefusesAnEnrolledClientThatForbidsTheFlash) {
  const AntiTheftCase &c = GetParam();
  Open();
  const uint8_t cl = c.cl;
  // The hook writes CL on every 1Ch answer. cl is captured by value rather than by reaching
  // through the parameter reference.
  handler().SetAnswerHook(0x1C, [cl](sim::ZentiCallContext &context) { context.regs().SetCl(cl); });
  EXPECT_EQ(SMI_CheckATpStatus(), c.allowed);
  EXPECT_EQ(IsATpPresent(), c.present);
  // An empty text means the row expects no particular message.
  if (*c.text != 0) EXPECT_TRUE(ConsoleHas(c.text));
  // The refusal trace line appears exactly when the flash is not allowed.
  EXPECT_EQ(ConsoleHas("<=== FuncCheckATpStatus (AT is enrolled, not allow flash.)"), !c.allowed);
  // Kept for the load.
  EXPECT_EQ(SMI_CheckATpStatus(), c.allowed);
  EXPECT_EQ(handler().CountCalls(0x1C), 1u);
}

// In these rows presence is only reported for 80h and C7h. Each refused state (stolen, flash
// forbidden, timer short) reports not present, and with 85h the stolen message wins.
INSTANTIATE_TEST_SUITE_P(
    Table, AntiTheftDecoding,
    ::testing::Values(AntiTheftCase{"NotPresent", 0x00, true, "", false},
                      AntiTheftCase{"PresentNotEnrolled", 0x80, true, "", true},
                      AntiTheftCase{"Stolen", 0x81, false, "The system is in stolen mode. BIOS update is aborted!\r\n",
                                    false},
                      AntiTheftCase{"FlashNotAllowed", 0x83, false,
                                    "The system is currently under Intel(R) Anti-Theft Technology protection.\r\n",
                                    false},
                      AntiTheftCase{"StolenWinsOverTheOthers", 0x81 | 0x04, false, "stolen mode", false},
                      AntiTheftCase{"TimerNotEnough", 0xC3, false,
                                    "The timer is not enough to program image!\r\nClient must rendezvous server "
                                    "then update image later.\r\n",
                                    false},
                      AntiTheftCase{"EnrolledAndAllowed", 0xC7, true, "", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Status 03h ends 1Ch after one try. The error block shows the function, the code and its text,
// and presence stays false.
TEST_F(ChannelTest, AntiTheftFailureShowsTheZentiError) {
  Open();
  handler().ScriptStatuses(0x1C, {0x03});
  EXPECT_FALSE(SMI_CheckATpStatus());
  EXPECT_TRUE(ConsoleHas("\r\nError: ZENTI 1Ch failed.\r\nInternal Error Code 0x03.\r\nInvalid parameter.\r\n"));
  EXPECT_FALSE(IsATpPresent());
}

}  // namespace
