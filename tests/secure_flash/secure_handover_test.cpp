// The secure-capsule route of a shell run: the capsule handed to the firmware
// whole, in place or chunk by chunk through the reserved memory, never written
// block by block; the firmware's refusal; a legacy platform.
#include <gmock/gmock.h>

#include "secure_fixture.h"
#include "sim/firmware/variable_store.h"

namespace secure_flash_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using update_body_test::Call;
using update_body_test::Hook;
using update_body_test::RunOpening;
using update_body_test::Then;

constexpr EFI_GUID kOverrideVariableGuid = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

// The reserved memory of the default board (30000h bytes) less the piece
// table (8200 raised to 8224) and the flag block (9 raised to 32), lowered
// to a multiple of 32.
constexpr uint32_t kChunkSize = 0x30000 - 8224 - 32;

TEST_F(SecureFlashTest, InPlaceTheCapsuleGoesInOneCallOfHalfMegabytePieces) {
  WithoutReservedMemory();
  Start();
  EXPECT_TRUE(Run({u"CAP.BIN"}));

  EXPECT_EQ(Taken(), Then(RunOpening(), {
                                            Call(0x48),  // the probe: a secure platform
                                            Call(0x4C),  // the OEM secure-flash probe: not supported
                                            Call(0x4D),  // the firmware's image check: allowed
                                            Call(0x41),  // PFAT support? no: any signed capsule
                                            Call(0x1A),  // the update begins
                                            Call(0x01),  // the override variable stored
                                            Call(0x1B),  // model check off: the firmware checks the BIOS
                                            Call(0x48),  // the capsule, whole
                                            Hook(0x00),  // AP Terminate
                                            Call(0x16),  // the firmware's action
                                        }));
  const auto calls = HandOverCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].capsuleSize, capsule.size());
  ASSERT_EQ(calls[0].pieces.size(), 3u);
  EXPECT_EQ(calls[0].pieces[0].size, 0x80000u);
  EXPECT_EQ(calls[0].pieces[1].size, 0x80000u);
  EXPECT_EQ(calls[0].pieces[2].size, capsule.size() - 0x100000);
  EXPECT_EQ(calls[0].pieces[1].address, calls[0].pieces[0].address + 0x80000) << "the capsule where it lies";
  EXPECT_TRUE(ReceivedTheCapsule());
  EXPECT_TRUE(Flash() == oldFlash) << "the firmware flashes, the tool writes nothing";
  // The firmware's action 1 is Reboot, with "AP Terminated".
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 0}}));
  EXPECT_THAT(Console(), HasSubstr("Update Progress: Completed"));
}

TEST_F(SecureFlashTest, InReservedMemoryTheCapsuleGoesChunkByChunk) {
  Start();
  EXPECT_TRUE(Run({u"CAP.BIN"}));

  const size_t chunks = (capsule.size() + kChunkSize - 1) / kChunkSize;
  const auto calls = HandOverCalls();
  ASSERT_EQ(calls.size(), chunks);
  for (size_t i = 0; i < chunks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].capsuleSize, capsule.size()) << "every call names the whole capsule";
    ASSERT_EQ(calls[i].pieces.size(), 1u);
    EXPECT_EQ(calls[i].pieces[0].size, i + 1 < chunks ? kChunkSize : capsule.size() - i * kChunkSize);
    EXPECT_EQ(calls[i].pieces[0].address, calls[0].pieces[0].address) << "always the capsule buffer";
  }
  EXPECT_TRUE(ReceivedTheCapsule()) << "reassembled in capsule order";
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x14), 0u);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 0}}));
}

TEST_F(SecureFlashTest, ARefusedCapsuleEndsTheRunAndLeavesNoOverrideBehind) {
  board.secureFlash.signedCapsule = Bytes(16, 0x5A);  // the capsule's signature does not check
  Start();
  // Whatever the run stored for a later capsule run is there when 48h comes.
  handler().SetAnswerHook(kSecureFlash, [](sim::ZentiCallContext &context) {
    if (context.in().ecx == 0) return;
    sim::VariableStore &variables = context.board().variables;
    variables.Set(kOverrideVariableGuid, u"FlashINISettings", {'[', 'U', 'I', ']'});
    variables.Set(kOverrideVariableGuid, u"FlashCommand", {'-', 0, 0, 0});
  });
  EXPECT_FALSE(Run({u"CAP.BIN"}));

  EXPECT_THAT(Console(), HasSubstr("The BIOS image to be updated is invalid or\r\nonboard BIOS does not support "
                                   "Secure Flash.\r\n"));
  EXPECT_FALSE(live().variables.Contains(kOverrideVariableGuid, u"FlashINISettings"));
  EXPECT_FALSE(live().variables.Contains(kOverrideVariableGuid, u"FlashCommand"));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));  // Return To OS
  EXPECT_FALSE(Secure().capsules.at(0).accepted);
  EXPECT_TRUE(Flash() == oldFlash);
}

TEST_F(SecureFlashTest, ALegacyPlatformWritesTheCapsulesBiosImageBlockByBlock) {
  board.secureFlash.supported = false;
  Start();
  EXPECT_TRUE(Run({u"CAP.BIN"}));

  EXPECT_TRUE(Flash() == newImage);
  EXPECT_EQ(CountTaken(kSecureFlash), 1u) << "the probe alone";
  EXPECT_EQ(live().flash.counters.Smis(0x15), update_body_test::kRomSize / update_body_test::kBlock);
  EXPECT_TRUE(Secure().capsules.empty());
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0].status, 1) << "Flash Entire";
}

// The probe's answer, one row per case (each starts as after a driver load):
// it is asked once per driver life.
struct ProbeRow {
  const char *what;
  uint8_t status;
  bool secure;
};
class ProbeAnswer : public SecureFlashTest, public testing::WithParamInterface<ProbeRow> {};

TEST_P(ProbeAnswer, DecidesThePlatformKindOnce) {
  WithoutReservedMemory();
  Start();
  handler().ScriptStatuses(kSecureFlash, {GetParam().status});
  Run({u"CAP.BIN"});
  const std::vector<sim::ZentiCall> calls = handler().CallsTo(kSecureFlash);
  ASSERT_EQ(calls.size(), GetParam().secure ? 2u : 1u) << "one probe, then the hand-over on a secure platform";
  EXPECT_EQ(calls[0].in.ecx, 0u);
  EXPECT_EQ(Secure().capsules.size(), GetParam().secure ? 1u : 0u);
  EXPECT_EQ(CountTaken(0x15) != 0, !GetParam().secure) << "a legacy platform writes block by block";
}

// Any answer but EFh shows a firmware that knows 48h.
INSTANTIATE_TEST_SUITE_P(Answers, ProbeAnswer,
                         testing::Values(ProbeRow{"success", 0x00, true}, ProbeRow{"another failure", 0x03, true},
                                         ProbeRow{"not supported", 0xEF, false}),
                         [](const testing::TestParamInfo<ProbeRow> &info) {
                           return std::string(info.param.secure ? "Secure_" : "Legacy_") +
                                  std::to_string(info.param.status);
                         });

TEST_F(SecureFlashTest, ACapsuleWhoseBiosSlotRunsPastTheFileIsRefusedBeforeAnyHandOver) {
  WriteImage("CAP.BIN", SecureCapsuleBuilder().withDriver().bios(newImage).cutEnd(100).build());
  Start();
  EXPECT_FALSE(Run({u"CAP.BIN"}));

  EXPECT_THAT(Console(), HasSubstr("It only supports to flash secure BIOS on current platform.\r\nThe image to be "
                                   "updated is not a secure BIOS.\r\n"));
  EXPECT_EQ(CountTaken(kSecureFlash), 1u) << "the probe alone";
  EXPECT_EQ(CountTaken(0x1A), 0u);
  EXPECT_TRUE(Flash() == oldFlash);
}

}  // namespace
}  // namespace secure_flash_test
