// The common-flash permission (44h): the request and switch list the
// firmware gets, the retries, the answer kept, and the refusal's message.
#include <gmock/gmock.h>

#include <cstring>

#include "control/checks/common_flash_permit.h"
#include "control/checks/image_platform_info.h"
#include "firmware/platform/common_flash.h"
#include "firmware/platform/platform_status.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware_channel/channel_fixture.h"
#include "image_builders/rom_image.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class CommonFlashTest : public ChannelTest {
 protected:
  // The channel, and the power state as the run's set-up reads it (10h).
  void Open() {
    // ChannelTest::Open is called first so the channel exists before SMI_IsSupport is asked; an
    // ASSERT failure here only leaves this helper, so callers go on unless they check for a fatal
    // failure.
    ChannelTest::Open();
    ASSERT_TRUE(SMI_IsSupport());
  }
  // The image built for the model and version is handed to SetBvdtInfo_FD, and that is where the
  // request's new model name and new version come from; a test that calls only Open sends those
  // two items empty.
  void OpenWithImage(const std::string &model, const std::string &version) {
    Open();
    const Bytes image = image_builders::romImageForModel(model, version);
    ASSERT_TRUE(SetBvdtInfo_FD(image.data(), static_cast<UINT32>(image.size())));
  }
  void SetSwitches(const char *text) {
    // At most size-1 bytes are copied, so a longer text is cut and the field's last byte is never
    // written here.
    std::strncpy(IniSettings.CommonFlash.SwitchString, text, sizeof(IniSettings.CommonFlash.SwitchString) - 1);
  }
};

TEST_F(CommonFlashTest, SendsPowerVersionsModelsAndSwitchWords) {
  // Of these four power values the request carries 1, 1 and 64; the 20 does not appear in it.
  board.power = {true, true, 20, 64};
  board.identity.modelName = u"TRV Board 7";
  board.identity.biosVersion = u"1.00.00";
  board.commonFlash = {.permit = 1, .messageNumber = 0x22, .action = 2};
  OpenWithImage("TRV Image 7", "1.02.00");
  // Words are split on spaces and tabs, with leading, trailing and repeated blanks dropped and
  // case kept, giving "/AC", "WAKE" and "/x".
  SetSwitches("  /AC  \tWAKE\t/x ");
  // The calls and the console are cleared after set-up, so CallsTo(0x44).at(0) and the console
  // check see only this test's call.
  handler().ClearCalls();
  ClearConsole();

  EXPECT_TRUE(FuncCommonFlash());
  ASSERT_EQ(live().commonFlash.received.size(), 1u);
  const sim::CommonFlashRequest &got = live().commonFlash.received[0];
  EXPECT_EQ(got, (sim::CommonFlashRequest{1, 1, 64, "1.00.00", "1.02.00", "TRV Board 7", "TRV Image 7",
                                          {"/AC", "WAKE", "/x"}}));
  // ESI holds the address of SMI buffer 1, which carries the encoded request, and EDI holds that
  // of buffer 2, with ECX zero.
  const sim::ZentiCall call = handler().CallsTo(0x44).at(0);
  EXPECT_EQ(call.in.esi, GetSmiPhysicalBuffer(SMI_BUFFER_1)->Address);
  EXPECT_EQ(call.in.edi, GetSmiPhysicalBuffer(SMI_BUFFER_2)->Address);
  EXPECT_EQ(call.in.ecx, 0u);
  // Tag, value, FFh; the first items byte for byte.
  EXPECT_EQ(Memory(call.in.esi, 13), (Bytes{1, 1, 0xFF, 2, 1, 0xFF, 3, 64, 0xFF, 4, '1', '.', '0'}));
  EXPECT_TRUE(IsCommonFlashActive());
  EXPECT_TRUE(IsCommonFlashPermitted());
  // The message number is printed in hex, 0x22, while permit and action are printed as plain
  // digits.
  EXPECT_THAT(Console(), HasSubstr(" Zenti 44h Status\r\n ---------+--------\r\n    permit  1\r\n  message#  0x22\r\n"
                                   "    action  2\r\n"));
}

TEST_F(CommonFlashTest, NoBatteryAndNoSwitchWordsSendZeroAndTheOneByteList) {
  board.power = {false, false, 20, 0};
  board.commonFlash.permit = 0;
  Open();
  EXPECT_TRUE(FuncCommonFlash());
  const sim::ZentiCall call = handler().CallsTo(0x44).at(0);
  // A false power state is sent as value 0 in each of the first three items, not left out.
  EXPECT_EQ(Memory(call.in.esi, 9), (Bytes{1, 0, 0xFF, 2, 0, 0xFF, 3, 0, 0xFF}));
  // No image was read: the new texts are empty items.
  const sim::CommonFlashRequest &got = live().commonFlash.received.at(0);
  EXPECT_EQ(got.switches, std::vector<std::string>{});
  EXPECT_EQ(got.newVersion, "");
  EXPECT_EQ(got.newModelName, "");
  EXPECT_TRUE(IsCommonFlashActive());
  EXPECT_FALSE(IsCommonFlashPermitted());
}

TEST_F(CommonFlashTest, SwitchListHasEachWordWithItsNulThenFFh) {
  UINT8 list[32] = {};
  // An empty or blank-only text still yields the one terminating FFh byte.
  EXPECT_EQ(BuildCommonFlashSwitchList("", list), 1u);
  EXPECT_EQ(list[0], 0xFF);
  EXPECT_EQ(BuildCommonFlashSwitchList(" \t ", list), 1u);
  const char *text = "ab\t\tc ";
  // Room of the text's length + 2 suffices.
  ASSERT_EQ(BuildCommonFlashSwitchList(text, list), 6u);
  EXPECT_THAT(std::vector<UINT8>(list, list + 6), ElementsAre('a', 'b', 0, 'c', 0, 0xFF));
  // "abc" needs 5 bytes, three characters plus NUL plus FFh, which uses the full length + 2.
  ASSERT_EQ(BuildCommonFlashSwitchList("abc", list), 5u);
}

TEST_F(CommonFlashTest, TextsAreCutToTheirFieldsInTheRequest) {
  CommonFlashValues values = {};
  // The fields are filled to their whole size with no terminator, so the encoder must stop at each
  // field's size rather than at a NUL.
  std::memset(values.CurrentVersion, 'v', sizeof(values.CurrentVersion));
  std::memset(values.NewVersion, 'w', sizeof(values.NewVersion));
  std::memset(values.CurrentModelName, 'm', sizeof(values.CurrentModelName));
  std::memcpy(values.NewModelName, "short", 5);
  UINT8 request[COMMON_FLASH_REQUEST_SIZE];
  const UINT32 length = EncodeCommonFlashRequest(&values, request);
  // 3 one-byte items, two full versions, a full model and "short".
  EXPECT_EQ(length, 9u + 2 * (100 + 2) + (300 + 2) + (5 + 2));
  // Tag 4 sits right after the three 3-byte power items, at 9; its 100 characters fill 10..109 and
  // its FFh falls at 110. Tag 5 follows at 111, and tag 6 at 213 with its FFh after 300
  // characters, at 514.
  EXPECT_EQ(request[9], 4);
  EXPECT_EQ(request[9 + 101], 0xFF);
  EXPECT_EQ(request[9 + 102], 5);
  EXPECT_EQ(request[9 + 204], 6);
  EXPECT_EQ(request[9 + 204 + 301], 0xFF);
  // request is not initialised before the call, so the encoder itself zeroes everything past the
  // returned length.
  for (UINT32 i = length; i < COMMON_FLASH_REQUEST_SIZE; ++i) ASSERT_EQ(request[i], 0) << i;
}

TEST_F(CommonFlashTest, BoardVersionLongerThanItsFieldIsCut) {
  board.identity.biosVersion = std::u16string(128, u'9');
  Open();
  EXPECT_TRUE(FuncCommonFlash());
  // A 128-character board version is cut to the 100 bytes of its field.
  EXPECT_EQ(live().commonFlash.received.at(0).currentVersion, std::string(100, '9'));
}

TEST_F(CommonFlashTest, RetriedOnAnyFailureThenAnswerKept) {
  Open();
  // Two failing statuses, then success, give three calls; the first failure's retry is logged with
  // count 01, and the final answer is still stored.
  handler().ScriptStatuses(0x44, {0x03, 0xEF, 0x00});
  EXPECT_TRUE(FuncCommonFlash());
  EXPECT_EQ(handler().CountCalls(0x44), 3u);
  EXPECT_THAT(Console(), HasSubstr(" Call ZENTI failed. Error Code: 0x03, Retry Count: 01\r\n"));
  EXPECT_TRUE(IsCommonFlashActive());
}

TEST_F(CommonFlashTest, FailedCallLeavesNoAnswerAndTheRunGoesOn) {
  Open();
  // With every call failing, FuncCommonFlash still returns TRUE, no answer is kept, and
  // CheckCommonFlashPermit allows the flash when there is no answer.
  IniSettings.Others.SMIErrorRetry = 2;
  handler().SetStanding(0x44, sim::ScriptStep::Status(0x03));
  EXPECT_TRUE(FuncCommonFlash());
  EXPECT_FALSE(IsCommonFlashActive());
  EXPECT_TRUE(CheckCommonFlashPermit());
  EXPECT_THAT(Console(), HasSubstr("<=== Zenti_44h (BIOS return not success)"));
}

struct PermitCase {
  const char *name;
  uint16_t permit;
  uint16_t message;
  const char *iniText;  // ErrorMsg of the number, when set
  bool allowed;
  std::string text;
};
// Gives gtest the case name for its failure messages.
void PrintTo(const PermitCase &c, std::ostream *out) { *out << c.name; }

const PermitCase kPermits[] = {
    {"Permits", 1, 3, nullptr, true, ""},
    {"RefusesWithBuiltInText", 0, 1, nullptr, false, "Warning!\r\nAC detect error!\r\n"},
    {"PermitTwoRefuses", 2, 3, nullptr, false, "Warning!\r\nDC gas gauge under xx%!\r\n"},
    {"TextFromPlatformIni", 0, 0x13, "Ask your dealer.", false, "Warning!\r\nAsk your dealer.\r\n"},
    {"EmptyTextGivesTheNumber", 0, 6, nullptr, false, "Not allow flash.\r\nMessage Number: 0x06"},
    {"NumberWithoutTextGivesTheNumber", 0, 0x14, nullptr, false, "Not allow flash.\r\nMessage Number: 0x14"},
    {"LargeNumber", 0, 0xFFFF, nullptr, false, "Not allow flash.\r\nMessage Number: 0xFFFF"},
};

class CommonFlashPermit : public CommonFlashTest, public ::testing::WithParamInterface<PermitCase> {};

TEST_P(CommonFlashPermit, RefusalShowsTheMessageOfItsNumber) {
  const PermitCase &c = GetParam();
  board.commonFlash = {.permit = c.permit, .messageNumber = c.message, .action = 0};
  Open();
  // ErrorMsg is indexed directly by the message number, so a case with iniText needs a number
  // inside that array.
  if (c.iniText != nullptr) std::strcpy(IniSettings.CommonFlash.ErrorMsg[c.message], c.iniText);
  ASSERT_TRUE(FuncCommonFlash());
  // Cleared after the call so the comparison covers only what CheckCommonFlashPermit prints.
  ClearConsole();
  EXPECT_EQ(CheckCommonFlashPermit() != FALSE, c.allowed);
  if (c.allowed) {
    EXPECT_EQ(Console(), "");
  } else {
    // A refusal prints the utility banner first, and the message text ends the output.
    EXPECT_THAT(Console(), HasSubstr("Flash Utility Version 2.06"));
    EXPECT_THAT(Console(), testing::EndsWith(c.text));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CommonFlashPermit, ::testing::ValuesIn(kPermits),
                         [](const ::testing::TestParamInfo<PermitCase> &info) { return info.param.name; });

}  // namespace
