// Golden settings dumps: the expected texts in data/ are written from the
// settings tables and dump lines of the sections, not from the code.
#include <string>

#include "settings_test_support.h"

namespace {

class SettingsDumpTest : public SettingsTest {};

TEST_F(SettingsDumpTest, NoPlatformIni) {
  InitialIniConfig();
  ClearConsole();
  DumpIniSettings();
  EXPECT_EQ(Console(), WithCrLf(ReadSettingsData("dump_defaults.txt")));
}

TEST_F(SettingsDumpTest, EveryKeyAwayFromItsDefault) {
  InitialIniConfig();
  SetIniSourceFlag(INI_SOURCE_CAPSULE);
  SetIniSourceFlag(INI_SOURCE_VARIABLE);
  Load(WithCrLf(ReadSettingsData("every_key.ini")), 1);
  ClearConsole();
  DumpIniSettings();
  EXPECT_EQ(Console(), WithCrLf(ReadSettingsData("dump_every_key.txt")));

  // What the dump does not show.
  EXPECT_EQ(IniSettings.EngineeringErrorDisable.SkipSecureBootProtectionCheck, 1);
  EXPECT_EQ(IniSettings.UpdateEC.EnableECProtectMask, 1);
  EXPECT_EQ(IniSettings.UpdateEC.ProtectMaskBitCount, 8);
  for (UINT32 i = 0; i < INI_EC_MASK_BYTES; ++i) EXPECT_EQ(IniSettings.UpdateEC.MaskByte[i], i + 1) << i;
  EXPECT_EQ(IniSettings.SecureUpdate.DeviceOrder[5], 0);
  for (UINT32 i = 1; i < INI_ERASE_DATA_TYPES; ++i) EXPECT_EQ(IniSettings.PreFlash.EraseDataType[i], 0xFF);
}

}  // namespace
