// The override command of a capsule-mode run applies a short list of options
// and passes over everything else.
#include <gmock/gmock.h>
#include <set>

#include "control/command_line/command_table.h"
#include "control/command_line/override_command.h"
#include "driver_fixture.h"
#include "base/log.h"
#include "firmware/platform/platform_status.h"
#include "firmware/layout/rom_region_types.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;

using OverrideCommand = DriverFixture;

UINT32 Bytes(const std::u16string &text) { return static_cast<UINT32>(text.size() * sizeof(char16_t)); }

TEST_F(OverrideCommand, AppliesOnlyTheOverridingOptions) {
  const std::u16string text =
      u" -FORCEIT -forcetype /nopause -mc -all -ft:06 -ft:FE -ft:XY -alp -unvs -u -bios -p=****** xyz";
  EXPECT_TRUE(LoadOverrideCommand(text.c_str(), Bytes(text)));
  // -alp and -unvs count only on the 7A62h host bridge; this one is not.
  EXPECT_EQ(GivenOptions(), (std::set<UINT8>{0xF1, 0xF0, 0xF2, 0x15, 0x30, 0x32}));
  EXPECT_EQ(SkipRegionTypes[0x06], 1);
  EXPECT_EQ(SkipRegionTypes[0xFE], 0);
  EXPECT_EQ(SkipRegionTypes[0x00], 0);
  EXPECT_EQ(Console(), "");
}

TEST_F(OverrideCommand, AlpAndUnvsOnTheOemvHostBridge) {
  platform_.Pci().SetSubsystemVendorId(0x7A62);
  ASSERT_TRUE(ReadSubsystemVendorId(nullptr));
  SetLogSetting(0, 4, 1);
  const std::u16string text = u" -ALP /unvs -alpx";
  EXPECT_TRUE(LoadOverrideCommand(text.c_str(), Bytes(text)));
  EXPECT_EQ(GivenOptions(), (std::set<UINT8>{0x31, 0x27}));
  EXPECT_THAT(Console(), HasSubstr(" Command -alp for OEMV\r\n")) << Console();
  EXPECT_THAT(Console(), HasSubstr(" Command -unvs for OEMV\r\n")) << Console();
}

TEST_F(OverrideCommand, ExactWordsOnly) {
  const std::u16string text = u"-forceitx -mcx -allx -nopause2";
  EXPECT_TRUE(LoadOverrideCommand(text.c_str(), Bytes(text)));
  EXPECT_TRUE(GivenOptions().empty());
}

TEST_F(OverrideCommand, OddByteCountAndBlankRuns) {
  // The variable's size is the firmware's: an odd byte is no character, and
  // the copy stays terminated.
  const std::u16string text = u"   -mc     -all";
  EXPECT_TRUE(LoadOverrideCommand(text.c_str(), Bytes(text) - 1));
  EXPECT_EQ(GivenOptions(), (std::set<UINT8>{0x15}));
}

TEST_F(OverrideCommand, NullIsRefused) {
  EXPECT_FALSE(LoadOverrideCommand(nullptr, 8));
  EXPECT_FALSE(ProcessOverrideArgument(nullptr));
  EXPECT_TRUE(ProcessOverrideArgument(u"-"));
  EXPECT_TRUE(GivenOptions().empty());
}

}  // namespace
}  // namespace command_line_test
