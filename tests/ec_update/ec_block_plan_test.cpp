// Which blocks a block-by-block EC write sends, and which goes last.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "control/command_line/command_table.h"
#include "control/config/settings_walker.h"
#include "firmware/components/ec_block_plan.h"

namespace {

// Inputs are the block size in KiB, the image size, the mask bit count, the mask bytes and the
// crisis flag. The rest are the expected plan: whether it is built, the block count, the written
// indices and the last index.
struct PlanCase {
  const char *name;
  uint8_t blockKb;
  uint32_t imageSize;
  uint8_t bitCount;  // 0: no mask
  std::vector<uint8_t> maskBytes;
  bool crisis;
  bool built;
  uint32_t count;
  std::vector<uint32_t> written;
  uint8_t last;
};
// Makes gtest print only the row name for a failing case.
void PrintTo(const PlanCase &c, std::ostream *out) { *out << c.name; }

std::vector<uint32_t> AllBlocks(uint32_t count) {
  std::vector<uint32_t> blocks(count);
  for (uint32_t i = 0; i < count; ++i) blocks[i] = i;
  return blocks;
}

// Worked rows: 100 KiB in 64 KiB blocks rounds up to 2 blocks. Mask 0x0C skips blocks 2 and 3, so
// block 1 becomes the last. Bit 1 of the second byte is block 9, so blocks 0 to 8 are written.
// With crisis set, mask 0x01 over 2 bits writes block 0 and skips block 1. At 1 KiB, 255 blocks
// are built but 256 are refused.
const PlanCase kPlans[] = {
    {"TwoWholeBlocks", 64, 0x20000, 0, {}, false, true, 2, {0, 1}, 1},
    {"PartialLastBlock", 64, 100 * 1024, 0, {}, false, true, 2, {0, 1}, 1},
    {"MaskSkipsBlockZero", 64, 0x40000, 2, {0x01}, false, true, 4, {1, 2, 3}, 3},
    {"CrisisFlipsTheMask", 64, 0x40000, 2, {0x01}, true, true, 4, {0, 2, 3}, 3},
    {"MaskSkipsTheFinalBlocks", 64, 0x40000, 4, {0x0C}, false, true, 4, {0, 1}, 1},
    {"MaskLongerThanTheImage", 64, 0x20000, 8, {0xFC}, false, true, 2, {0, 1}, 1},
    {"MaskBitInTheSecondByte", 1, 10 * 1024, 10, {0x00, 0x02}, false, true, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8},
    {"EveryBlockMasked", 64, 0x20000, 2, {0x03}, false, true, 2, {}, 0},
    {"LargestBlockCount", 1, 255 * 1024, 0, {}, false, true, 255, AllBlocks(255), 254},
    {"BlockCountAbove255", 1, 256 * 1024, 0, {}, false, false, 0, {}, 0},
    {"BlockSizeZero", 0, 0x20000, 0, {}, false, false, 0, {}, 0},
};

class EcBlockPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(EcBlockPlanTest, Plan) {
  const PlanCase &c = GetParam();
  // The settings are reset first so that mask bytes from an earlier row cannot carry into this
  // one.
  InitialIniConfig();
  IniSettings.UpdateEC.EC_BlockSize = c.blockKb;
  IniSettings.UpdateEC.EnableECProtectMask = c.bitCount != 0;
  IniSettings.UpdateEC.ProtectMaskBitCount = c.bitCount;
  for (size_t i = 0; i < c.maskBytes.size(); ++i) IniSettings.UpdateEC.MaskByte[i] = c.maskBytes[i];
  SetCommandFlag(CMD_EC_CRISIS, c.crisis ? 1 : 0);

  EcBlockPlan plan;
  ASSERT_EQ(BuildEcBlockPlan(c.imageSize, &plan) != FALSE, c.built);
  if (!c.built) return;
  EXPECT_EQ(plan.BlockSize, c.blockKb * 1024u);
  EXPECT_EQ(plan.BlockCount, c.count);
  std::vector<uint32_t> written;
  for (uint32_t i = 0; i < plan.BlockCount; ++i)
    if (!plan.Skip[i]) written.push_back(i);
  EXPECT_EQ(written, c.written);
  EXPECT_EQ(plan.WriteCount, written.size());
  // LastIndex is checked only when something is written, so it is not checked for
  // EveryBlockMasked.
  if (!written.empty()) EXPECT_EQ(plan.LastIndex, c.last);
}

INSTANTIATE_TEST_SUITE_P(Table, EcBlockPlanTest, ::testing::ValuesIn(kPlans),
                         [](const ::testing::TestParamInfo<PlanCase> &info) { return info.param.name; });

// Without a plan record, building fails whatever the image size.
TEST(EcBlockPlan, NoPlanRecord) { EXPECT_FALSE(BuildEcBlockPlan(0x10000, nullptr)); }

}  // namespace
