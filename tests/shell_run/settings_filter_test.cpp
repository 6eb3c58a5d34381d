// The platform's command filter over the platform.ini settings: each barred
// bit forces its settings back to fixed values, with exactly their width,
// and leaves every other setting as loaded.
#include <map>
#include <string>

#include "control/config/ini_settings.h"
#include "shell_run_fixture.h"

namespace shell_run_test {
namespace {

// Every filtered setting set away from its forced value, and two neighbours
// that no row names.
constexpr const char *kIni =
    "[ForceFlash]\nALL=1\nBB_PEI=1\nCPU_Microcode=1\nVariable=1\nDXE=1\nEC=1\nLogo=1\nPassword=1\nOEM_NVS=1\n"
    "Type#20=1\nType#FE=1\nALP=1\n"
    "[SecurityFlashFactoryUpdate]\nUpdateNvStorage=1\nUpdateFactoryCopy=1\n"
    "[Region]\nBIOS=1\nGbE=1\nME=1\nDESC=1\nPlatform_Data=1\nEC=1\n"
    "[UpdateEC]\nProgress_Bar=0\n"
    "[EngineeringErrorDisable]\nSkipSecureBootProtectionCheck=1\n"
    "[AC_Adapter]\nFlag=0\nBatteryCheck=1\nBatteryBound=33\n"
    "[Platform_Check]\nFlag=7\n[PlatformVersion]\nFlag=5\n"
    "[Bios_Version_Check]\nFlag=9\nCheckByBios=1\n[BIOSVersionFormat]\nBIOSVFEnable=1\n"
    "[FlashComplete]\nAction=5\n"
    "[FlashSecureBIOSOverride]\nEnableFlashSecureBIOSOverride=1\nAction=7\n";

using Values = std::map<std::string, uint32_t>;

// Copies the global settings record after the run into a map from name to value, widening each
// field to uint32_t. Comparing two such maps makes a failure show which named setting moved. Only
// the listed ForceFlash.Type slots are compared (00h to 05h, 0Fh, 10h, 20h and FEh); any other
// type slot may change unnoticed.
Values Settings() {
  const IniSettingsRecord &s = IniSettings;
  return {
      {"ForceFlash.ALL", s.ForceFlash.ALL},
      {"ForceFlash.Type00", s.ForceFlash.Type[0x00]},
      {"ForceFlash.Type01", s.ForceFlash.Type[0x01]},
      {"ForceFlash.Type02", s.ForceFlash.Type[0x02]},
      {"ForceFlash.Type03", s.ForceFlash.Type[0x03]},
      {"ForceFlash.Type04", s.ForceFlash.Type[0x04]},
      {"ForceFlash.Type05", s.ForceFlash.Type[0x05]},
      {"ForceFlash.Type0F", s.ForceFlash.Type[0x0F]},
      {"ForceFlash.Type10", s.ForceFlash.Type[0x10]},
      {"ForceFlash.Type20", s.ForceFlash.Type[0x20]},
      {"ForceFlash.TypeFE", s.ForceFlash.Type[0xFE]},
      {"ForceFlash.ALP", s.ForceFlash.ALP},
      {"Factory.UpdateNvStorage", s.SecurityFlashFactoryUpdate.UpdateNvStorage},
      {"Factory.UpdateFactoryCopy", s.SecurityFlashFactoryUpdate.UpdateFactoryCopy},
      {"Region.BIOS", s.Region.BIOS},
      {"Region.GbE", s.Region.GbE},
      {"Region.ME", s.Region.ME},
      {"Region.DESC", s.Region.DESC},
      {"Region.Platform_Data", s.Region.Platform_Data},
      {"Region.EC", s.Region.EC},
      {"UpdateEC.Progress_Bar", s.UpdateEC.Progress_Bar},
      {"SkipSecureBootProtectionCheck", s.EngineeringErrorDisable.SkipSecureBootProtectionCheck},
      {"AC_Adapter.Flag", s.AC_Adapter.Flag},
      {"AC_Adapter.BatteryCheck", s.AC_Adapter.BatteryCheck},
      {"AC_Adapter.BatteryBound", s.AC_Adapter.BatteryBound},
      {"Platform_Check.Flag", s.Platform_Check.Flag},
      {"PlatformVersion.Flag", s.PlatformVersion.Flag},
      {"Bios_Version_Check.Flag", s.Bios_Version_Check.Flag},
      {"Bios_Version_Check.CheckByBios", s.Bios_Version_Check.CheckByBios},
      {"BIOSVFEnable", s.BIOSVersionFormat.BIOSVFEnable},
      {"FlashComplete.Action", s.FlashComplete.Action},
      {"Override.Enable", s.FlashSecureBIOSOverride.EnableFlashSecureBIOSOverride},
      {"Override.Action", s.FlashSecureBIOSOverride.Action},
  };
}

// The values as loaded from kIni with no filter.
const Values kLoaded = {
    {"ForceFlash.ALL", 1}, {"ForceFlash.Type00", 1}, {"ForceFlash.Type01", 1}, {"ForceFlash.Type02", 1},
    {"ForceFlash.Type03", 1}, {"ForceFlash.Type04", 1}, {"ForceFlash.Type05", 1}, {"ForceFlash.Type0F", 1},
    {"ForceFlash.Type10", 1}, {"ForceFlash.Type20", 1}, {"ForceFlash.TypeFE", 1}, {"ForceFlash.ALP", 1},
    {"Factory.UpdateNvStorage", 1}, {"Factory.UpdateFactoryCopy", 1}, {"Region.BIOS", 1}, {"Region.GbE", 1},
    {"Region.ME", 1}, {"Region.DESC", 1}, {"Region.Platform_Data", 1}, {"Region.EC", 1},
    {"UpdateEC.Progress_Bar", 0}, {"SkipSecureBootProtectionCheck", 1}, {"AC_Adapter.Flag", 0},
    {"AC_Adapter.BatteryCheck", 1}, {"AC_Adapter.BatteryBound", 33}, {"Platform_Check.Flag", 7},
    {"PlatformVersion.Flag", 5}, {"Bios_Version_Check.Flag", 9}, {"Bios_Version_Check.CheckByBios", 1},
    {"BIOSVFEnable", 1}, {"FlashComplete.Action", 5}, {"Override.Enable", 1}, {"Override.Action", 7},
};

// One row per filter state. With present false the board offers no filter and mask is not used.
// forced lists only the settings that end up different from kLoaded; every setting not listed must
// still equal its loaded value.
struct SettingsFilterCase {
  const char *name;
  bool present;
  std::vector<uint8_t> mask;  // one byte per group; the group count is its size
  Values forced;              // the settings that differ from kLoaded afterwards
};
// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const SettingsFilterCase &c, std::ostream *out) { *out << c.name; }

// Eight groups with every bit set. The EveryBitAllowedKeepsAll row expects nothing forced with
// this mask, so a set bit allows its settings and a clear bit bars them.
const std::vector<uint8_t> kAllAllowed(8, 0xFF);
// Returns kAllAllowed with one group's byte replaced. The index is not checked, so group must be
// below 8. For example, AllAllowedBut(5, 0xFD) gives FF FF FF FF FF FD FF FF, which clears only
// bit 1 of group 5.
std::vector<uint8_t> AllAllowedBut(size_t group, uint8_t mask) {
  std::vector<uint8_t> m = kAllAllowed;
  m[group] = mask;
  return m;
}

// OneGroupBarsTheRest has a mask of {0xFF}, so its group count is 1 and groups 1 to 7 count as
// barred. Its forced list is the union of the Group1Barred, Group2RegionsOffButEc, bit 3.4, bit
// 4.7, Group5Checks and Group7 rows, while group 0's ForceFlash values stay at 1. Region.EC is
// never forced, so it keeps its loaded 1.
const SettingsFilterCase kSettingsFilterCases[] = {
    {"NoFilterKeepsAll", false, {}, {}},
    {"EveryBitAllowedKeepsAll", true, kAllAllowed, {}},
    {"Group0ForceFlashOff", true, AllAllowedBut(0, 0x00),
     {{"ForceFlash.ALL", 0}, {"ForceFlash.Type00", 0}, {"ForceFlash.Type01", 0}, {"ForceFlash.Type02", 0},
      {"ForceFlash.Type03", 0}, {"ForceFlash.Type04", 0}, {"ForceFlash.Type05", 0}, {"ForceFlash.Type0F", 0}}},
    // Bit 1.1 clears every other type; the option types keep their values.
    {"ForceTypeBitClearsOtherTypes", true, AllAllowedBut(1, 0xFD),
     {{"ForceFlash.Type20", 0}, {"ForceFlash.TypeFE", 0}}},
    {"Group1Barred", true, AllAllowedBut(1, 0x00),
     {{"ForceFlash.Type10", 0}, {"ForceFlash.Type20", 0}, {"ForceFlash.TypeFE", 0},
      {"Factory.UpdateNvStorage", 0}, {"Factory.UpdateFactoryCopy", 0}, {"ForceFlash.ALP", 0}}},
    {"Group2RegionsOffButEc", true, AllAllowedBut(2, 0x00),
     {{"Region.BIOS", 0}, {"Region.GbE", 0}, {"Region.ME", 0}, {"Region.DESC", 0}, {"Region.Platform_Data", 0}}},
    {"AnyEcBitShowsTheProgressBar", true, AllAllowedBut(3, 0xEF), {{"UpdateEC.Progress_Bar", 1}}},
    {"SkipSecureBootBit", true, AllAllowedBut(4, 0x7F), {{"SkipSecureBootProtectionCheck", 0}}},
    // Bit 5.1 forces the AC check on; the bound keeps its value.
    {"AcFlagOnly", true, AllAllowedBut(5, 0xFD), {{"AC_Adapter.Flag", 1}}},
    {"Group5Checks", true, AllAllowedBut(5, 0x00),
     {{"AC_Adapter.BatteryCheck", 0}, {"AC_Adapter.Flag", 1}, {"Platform_Check.Flag", 3},
      {"PlatformVersion.Flag", 0}, {"Bios_Version_Check.Flag", 2}, {"Bios_Version_Check.CheckByBios", 0},
      {"BIOSVFEnable", 0}}},
    // Bit 7.4 forces the override off with action 1, and ALL keeps its value.
    {"Group7CompletionAndOverride", true, AllAllowedBut(7, 0xE7),
     {{"FlashComplete.Action", 2}, {"Override.Enable", 0}, {"Override.Action", 1}}},
    // Groups at and beyond the count are barred; the "-ft:" byte is 0 there.
    {"OneGroupBarsTheRest", true, {0xFF},
     {{"ForceFlash.Type10", 0}, {"ForceFlash.Type20", 0}, {"ForceFlash.TypeFE", 0},
      {"Factory.UpdateNvStorage", 0}, {"Factory.UpdateFactoryCopy", 0}, {"ForceFlash.ALP", 0},
      {"Region.BIOS", 0}, {"Region.GbE", 0}, {"Region.ME", 0}, {"Region.DESC", 0}, {"Region.Platform_Data", 0},
      {"UpdateEC.Progress_Bar", 1}, {"SkipSecureBootProtectionCheck", 0}, {"AC_Adapter.BatteryCheck", 0},
      {"AC_Adapter.Flag", 1}, {"Platform_Check.Flag", 3}, {"PlatformVersion.Flag", 0},
      {"Bios_Version_Check.Flag", 2}, {"Bios_Version_Check.CheckByBios", 0}, {"BIOSVFEnable", 0},
      {"FlashComplete.Action", 2}, {"Override.Enable", 0}, {"Override.Action", 1}}},
};

// Joins the shell-run fixture's board setup with one SettingsFilterCase per instance.
class SettingsFilter : public ShellRunTest, public ::testing::WithParamInterface<SettingsFilterCase> {};

TEST_P(SettingsFilter, ForcesTheSettingsOfBarredBits) {
  const SettingsFilterCase &c = GetParam();
  // The filter goes into board before Start(), because Start() builds the simulated firmware from
  // board; after Start() only live() changes what the firmware serves.
  board.commandFilter.present = c.present;
  board.commandFilter.mask = c.mask;
  WriteFile("platform.ini", kIni);
  Start();
  // No image file: the run stops right after the settings were loaded.
  EXPECT_FALSE(Run({u"MISSING.BIN"}));
  // ASSERT stops the test here if the run ended somewhere other than the missing-file check, since
  // the settings compared below would then mean nothing.
  ASSERT_NE(Console().find("the FD file not found. (MISSING.BIN)"), std::string::npos) << Console();

  // The expected map starts from kLoaded and overlays the row's forced values. For
  // Group7CompletionAndOverride this gives FlashComplete.Action 2, Override.Enable 0 and
  // Override.Action 1, with every other entry unchanged. The whole-map comparison checks both the
  // forced values and that nothing else moved.
  Values expected = kLoaded;
  for (const auto &[name, value] : c.forced) expected[name] = value;
  EXPECT_EQ(Settings(), expected);
}

// The fourth argument names each instance after its row, so row names must be unique identifiers
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SettingsFilter, ::testing::ValuesIn(kSettingsFilterCases),
                         [](const ::testing::TestParamInfo<SettingsFilterCase> &info) { return info.param.name; });

}  // namespace
}  // namespace shell_run_test
