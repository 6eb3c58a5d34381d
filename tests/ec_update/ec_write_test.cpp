// One EC write (20h): the action the last block carries, and the requests
// of a block-by-block write.
#include <gmock/gmock.h>

#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/ec_update.h"
#include "firmware/components/ec_write.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/platform_status.h"
#include "firmware_channel/channel_fixture.h"

namespace {

using ::testing::ElementsAre;

// Inputs are the vendor id, Action_20h, whether a common-flash answer is set, and the completion
// action. The outputs are whether an action applies and its value.
struct LastActionCase {
  const char *name;
  uint16_t vendor;
  uint8_t action20h;
  bool commonFlash;
  uint8_t completeAction;
  bool applies;
  uint8_t action;
};
void PrintTo(const LastActionCase &c, std::ostream *out) { *out << c.name; }

// The action applies only to vendor 7A51h with Action_20h on and a common-flash answer set.
// Shutdown becomes 5, reboot 1, and both return-to-OS and S3 become 0.
const LastActionCase kLastActions[] = {
    {"Shutdown", 0x7A51, 1, true, COMPLETE_ACTION_SHUTDOWN, true, 5},
    {"Reboot", 0x7A51, 1, true, COMPLETE_ACTION_REBOOT, true, 1},
    {"ReturnToOs", 0x7A51, 1, true, COMPLETE_ACTION_RETURN_TO_OS, true, 0},
    {"S3", 0x7A51, 1, true, COMPLETE_ACTION_S3, true, 0},
    {"SettingOff", 0x7A51, 0, true, COMPLETE_ACTION_SHUTDOWN, false, 0},
    {"NoCommonFlash", 0x7A51, 1, false, COMPLETE_ACTION_SHUTDOWN, false, 0},
    {"OtherVendor", 0x7A84, 1, true, COMPLETE_ACTION_SHUTDOWN, false, 0},
};

class EcLastAction : public ChannelTest, public ::testing::WithParamInterface<LastActionCase> {
 protected:
  // The board's vendor and EC part are set before Open. The settings and answers are set after it,
  // just before the rule is read.
  void SetUpRule(const LastActionCase &c) {
    board.identity.vendorId = c.vendor;
    board.ec.parts = {0x40000};
    Open();
    ASSERT_TRUE(SMI_IsSupport());
    IniSettings.UpdateEC.Action_20h = c.action20h;
    if (c.commonFlash) {
      const CommonFlashAnswer answer = {1, 0, 0};
      SetCommonFlashAnswer(&answer);
    }
    SetStatus_16h(c.completeAction, COMPLETE_NOT_GIVEN);
  }
};

TEST_P(EcLastAction, Rule) {
  const LastActionCase &c = GetParam();
  SetUpRule(c);
  // The 0x77 sentinel shows that the output is left untouched when no action applies.
  UINT8 action = 0x77;
  EXPECT_EQ(GetEcWriteLastAction(&action) != FALSE, c.applies);
  EXPECT_EQ(action, c.applies ? c.action : 0x77);
}

// Only the last written block carries the action; every other block 0.
TEST_P(EcLastAction, OnlyTheLastBlockCarriesIt) {
  const LastActionCase &c = GetParam();
  SetUpRule(c);
  const Bytes image(0x40000, 0x5A);
  ASSERT_TRUE(SetEcDataBuffer(image.data(), static_cast<UINT32>(image.size())));
  ASSERT_TRUE(WriteEcBlockByBlock(static_cast<UINT32>(image.size())));
  // A 0x40000 image goes out as four 64 KiB blocks, and only block 3 carries the row's action.
  EXPECT_THAT(live().ec.writes,
              ElementsAre(sim::EcBlockWrite{0, 0x10000, 0}, sim::EcBlockWrite{1, 0x10000, 0},
                          sim::EcBlockWrite{2, 0x10000, 0}, sim::EcBlockWrite{3, 0x10000, c.action}));
}

INSTANTIATE_TEST_SUITE_P(Table, EcLastAction, ::testing::ValuesIn(kLastActions),
                         [](const ::testing::TestParamInfo<LastActionCase> &info) { return info.param.name; });

TEST_F(ChannelTest, AMaskedFinalBlockHandsTheLastFlagDown) {
  board.identity.vendorId = 0x7A51;
  board.ec.parts = {0x40000};
  Open();
  ASSERT_TRUE(SMI_IsSupport());
  IniSettings.UpdateEC.Action_20h = 1;
  const CommonFlashAnswer answer = {1, 0, 0};
  SetCommonFlashAnswer(&answer);
  SetStatus_16h(COMPLETE_ACTION_REBOOT, COMPLETE_NOT_GIVEN);
  IniSettings.UpdateEC.EnableECProtectMask = 1;
  IniSettings.UpdateEC.ProtectMaskBitCount = 4;
  IniSettings.UpdateEC.MaskByte[0] = 0x09;  // blocks 0 and 3 kept
  const Bytes image(0x40000, 0x5A);
  ASSERT_TRUE(SetEcDataBuffer(image.data(), static_cast<UINT32>(image.size())));
  ASSERT_TRUE(UpdateEc(0));
  // Blocks 1 and 2 are written. Block 2 is the last block actually written, so it takes the reboot
  // action 1 even though block 3 ends the image.
  EXPECT_THAT(live().ec.writes, ElementsAre(sim::EcBlockWrite{1, 0x10000, 0}, sim::EcBlockWrite{2, 0x10000, 1}));
}

TEST_F(ChannelTest, NoEcImageNoWrite) {
  Open();
  EXPECT_FALSE(UpdateEc(1));
  EXPECT_FALSE(UpdateEc(0));
  EXPECT_EQ(handler().CountCalls(0x20), 0u);
  const EcWriteRequest request = {nullptr, 0x10, 0, 0};
  // Both a request with null data and a null request return FALSE.
  EXPECT_FALSE(Zenti_20h(&request, nullptr));
  EXPECT_FALSE(Zenti_20h(nullptr, nullptr));
}

}  // namespace
