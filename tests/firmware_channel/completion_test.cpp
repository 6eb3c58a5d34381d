// Hook points (1Fh), the key pauses between them, and the flash-complete
// call (16h) with the rule that chooses its action.
#include "channel_fixture.h"
#include "control/command_line/command_table.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/hook_points.h"

namespace {

TEST_F(ChannelTest, HookPointCarriesItsCodeInEcxAndKeepsTheAnsweredEdi) {
  // The board answers hook point 03h with 300 in EDI.
  board.hookPoints.results[HOOK_BEFORE_WRITE_ROM] = 300;
  Open();
  // Before any hook point has been sent, the kept result is 0.
  EXPECT_EQ(GetHookPointResult(), 0u);
  ASSERT_TRUE(SMI_ApHookPoint(HOOK_BEFORE_WRITE_ROM));
  EXPECT_EQ(GetHookPointResult(), 300u);
  EXPECT_TRUE(ConsoleHas(" (0x03) [Before Write ROM]\r\n"));
  // The block is zeroed before each call: a firmware that leaves EDI alone
  // gives 0.
  ASSERT_TRUE(SMI_ApHookPoint(HOOK_AFTER_WRITE_ROM));
  EXPECT_EQ(GetHookPointResult(), 0u);
  // Both codes reach the firmware in the order they were sent: 03h, then 0Ah.
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{3, 0x0A}));
}

TEST_F(ChannelTest, FailedHookPointIsReportedAndItsEdiStillKept) {
  Open();
  // The answer hook sets EDI to 7 and the step then fails with 03h, so a failed call still leaves
  // its EDI for GetHookPointResult.
  handler().SetAnswerHook(0x1F, [](sim::ZentiCallContext &context) { context.regs().edi = 7; });
  handler().Script(0x1F, {sim::ScriptStep::AnswerThenStatus(0x03)});
  EXPECT_FALSE(SMI_ApHookPoint(HOOK_AP_LAUNCH));
  EXPECT_EQ(GetHookPointResult(), 7u);
  EXPECT_TRUE(ConsoleHas("<=== SMI_ApHookPoint (ZENTI failed)"));
  EXPECT_EQ(handler().CountCalls(0x1F), 1u);  // retried on EFh only
}

TEST_F(ChannelTest, PauseSendsDialogHookPointsAroundTheKey) {
  Open();
  handler().ClearCalls();
  platform.Keys().PushChar(u'y');
  EXPECT_EQ(WaitKeyWithHookPoint(), u'y');
  platform.Keys().PushChar(u'q');
  PauseWithHookPoint();
  // Each key wait is bracketed by hook points 05h and 06h, so two waits give 5, 6, 5, 6, and both
  // keys are taken.
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{5, 6, 5, 6}));
  EXPECT_EQ(platform.Keys().KeysPending(), 0u);
}

TEST_F(ChannelTest, CompletionRecordBytesAndRegisters) {
  IniSettings.FlashComplete.Action = COMPLETE_ACTION_REBOOT;
  Open();
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_ENTIRE);
  ASSERT_TRUE(SMI_FlashComplete());
  const std::vector<sim::ZentiCall> calls = handler().CallsTo(0x16);
  ASSERT_EQ(calls.size(), 1u);
  // The 13-byte record is the 8-byte text, its own length 0Dh as a little-endian 32-bit value, and
  // the status 01h; the action travels in CX instead.
  const Bytes expected = {'$', 'F', 'I', 'N', 'I', 'S', 'H', 'I', 0x0D, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(Memory(calls[0].in.esi, 13), expected);
  EXPECT_EQ(calls[0].in.esi, GetSmiPhysicalBuffer(SMI_BUFFER_1)->Address);
  EXPECT_EQ(calls[0].in.cx(), 0x0002);
  EXPECT_EQ(calls[0].in.edi, 0u);
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 2, 1}}));
  EXPECT_TRUE(ConsoleHas(" Complete Action 0x02 (Reboot)\r\n"));
  EXPECT_TRUE(ConsoleHas(" Complete Status 0x01 (Flash Entire)\r\n"));
  // AX 16D0h is function 16h in AH with the command value in AL, and EBX is the caller signature.
  EXPECT_TRUE(ConsoleHas("  AX 0x16D0\r\n"));
  EXPECT_TRUE(ConsoleHas(" EBX 0x4B565254\r\n"));
}

TEST_F(ChannelTest, CompletionIsRetriedOnAnyFailure) {
  Open();
  // Statuses 03h and EFh both count as failures and are tried again, and the third call, answered
  // 00h, succeeds.
  handler().ScriptStatuses(0x16, {0x03, 0xEF, 0x00});
  SetStatus_16h(0, 0);
  EXPECT_TRUE(SMI_FlashComplete());
  EXPECT_EQ(handler().CountCalls(0x16), 3u);
  // Each try copies the record again.
  for (const sim::ZentiCall &call : handler().CallsTo(0x16)) EXPECT_EQ(call.in.cl(), 0);
}

// One row: the setting, the three flags, an optional common flash answer and an explicit action,
// with expected being the action that must be chosen.
struct ActionCase {
  const char *name;
  uint32_t setting;  // [FlashComplete] Action
  bool r, s, n;      // -r, -s, -n
  std::optional<CommonFlashAnswer> common;
  uint8_t explicitAction;  // COMPLETE_NOT_GIVEN: none
  uint8_t expected;
};

class CompletionAction : public ChannelTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(CompletionAction, ExplicitOverCommonFlashOverOptionsOverSetting) {
  const ActionCase &c = GetParam();
  IniSettings.FlashComplete.Action = c.setting;
  SetCommandFlag(CMD_REBOOT, c.r);
  SetCommandFlag(CMD_SHUTDOWN, c.s);
  SetCommandFlag(CMD_NO_REBOOT, c.n);
  // The common answer is set only for rows that have one, and before Open.
  if (c.common) SetCommonFlashAnswer(&*c.common);
  Open();
  // The action argument is the row's explicit action, or COMPLETE_NOT_GIVEN for none.
  SetStatus_16h(c.explicitAction, COMPLETE_STATUS_AP_TERMINATED);
  EXPECT_EQ(GetCompleteAction(), c.expected);
  ASSERT_TRUE(SMI_FlashComplete());
  ASSERT_EQ(live().completions.size(), 1u);
  EXPECT_EQ(live().completions[0].action, c.expected);
}

constexpr uint8_t kNone = COMPLETE_NOT_GIVEN;

// Examples: 0x103 gives 3 because only the low byte counts, and -n beats -r. The answer {1,0,1}
// gives 0 despite -r, {2,0,1} is not taken so setting 2 stays, and {1,0,4} leaves -s to give 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CompletionAction,
    ::testing::Values(ActionCase{"SettingDefaultReboots", 2, false, false, false, std::nullopt, kNone, 2},
                      ActionCase{"SettingLowByte", 0x103, false, false, false, std::nullopt, kNone, 3},
                      ActionCase{"OptionR", 0, true, false, false, std::nullopt, kNone, 2},
                      ActionCase{"OptionS", 2, false, true, false, std::nullopt, kNone, 1},
                      ActionCase{"OptionN", 2, false, false, true, std::nullopt, kNone, 0},
                      ActionCase{"RAndNWithSettingShutdown", 1, true, false, true, std::nullopt, kNone, 0},
                      ActionCase{"RAndS", 0, true, true, false, std::nullopt, kNone, 1},
                      ActionCase{"CommonReturnToOsOverOptions", 2, true, false, false,
                                 CommonFlashAnswer{1, 0, 1}, kNone, 0},
                      ActionCase{"CommonShutdown", 0, false, false, false, CommonFlashAnswer{1, 0, 3}, kNone, 1},
                      ActionCase{"CommonOtherActionKeepsOptions", 0, false, true, false,
                                 CommonFlashAnswer{1, 0, 4}, kNone, 1},
                      ActionCase{"CommonRefusalDoesNotOverride", 2, false, false, false,
                                 CommonFlashAnswer{2, 0, 1}, kNone, 2},
                      ActionCase{"ExplicitOverCommon", 2, false, false, false, CommonFlashAnswer{1, 0, 1}, 3, 3},
                      ActionCase{"ExplicitOverOptions", 0, true, false, false, std::nullopt, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChannelTest, LaterCallDerivesTheActionAgainAndKeepsTheStatus) {
  IniSettings.FlashComplete.Action = COMPLETE_ACTION_SHUTDOWN;
  Open();
  // An explicit S3 with no status given: the status falls back to AP terminated.
  SetStatus_16h(COMPLETE_ACTION_S3, COMPLETE_NOT_GIVEN);
  EXPECT_EQ(GetCompleteAction(), COMPLETE_ACTION_S3);
  EXPECT_EQ(GetCompleteStatus(), COMPLETE_STATUS_AP_TERMINATED);
  // With no action given, the action is derived again from the setting, which is shutdown, and is
  // not kept from the S3 call.
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_PARTIAL);
  EXPECT_EQ(GetCompleteAction(), COMPLETE_ACTION_SHUTDOWN);
  EXPECT_EQ(GetCompleteStatus(), COMPLETE_STATUS_FLASH_PARTIAL);
  // A status that is not given keeps the previous status, Flash Partial.
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_NOT_GIVEN);
  EXPECT_EQ(GetCompleteStatus(), COMPLETE_STATUS_FLASH_PARTIAL);
  ASSERT_TRUE(SMI_FlashComplete());
  // The request carries action 1, shutdown, and status 2, Flash Partial, in the same field order
  // as the record test's {0, 2, 1}.
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 1, 2}}));
}

}  // namespace
