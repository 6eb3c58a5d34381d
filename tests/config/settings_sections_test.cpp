// Section reading: widths, limits, conditions and the irregular keys.
#include <gmock/gmock.h>
#include <cstring>
#include <string>

#include "base/memory_helpers.h"
#include "firmware/platform/bios_parameters.h"
#include "settings_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class SettingsSectionsTest : public SettingsTest {
 protected:
  // Resets every setting with InitialIniConfig before loading, so each case starts from the same
  // state and not from what the case before it left.
  void LoadFresh(const std::string &Text, UINT8 ReadMultiFdSection = 1) {
    InitialIniConfig();
    Load(Text, ReadMultiFdSection);
  }
};

// One [section] text and the fields it must leave.
struct FieldCase {
  const char *Text;
  // Reads the global settings only after the load; casting to UINT32 lets fields of any width
  // share one Expected.
  UINT32 (*Field)();
  UINT32 Expected;
};

// A lambda with no captures converts to the plain function pointer that Field holds.
#define FIELD(Expr) [] { return (UINT32)(Expr); }

// Worked widths: Level=260 keeps its low byte, 260-256=4; Level=261 keeps 5 and Level=9 stays 9,
// and both end at 4, so Level is held at 4. EC_BlockSize=300 keeps 44 and Action=258 keeps 2,
// while SMIErrorRetry holds all 32 bits. The Bios/BIOS pair shows that a section name matches
// whatever its letter case.
const FieldCase kFieldCases[] = {
    // a u8 keeps the low byte of what is read, and Level is limited after that
    {"[Log_file]\nLevel=9", FIELD(IniSettings.Log_file.Level), 4},
    {"[Log_file]\nLevel=260", FIELD(IniSettings.Log_file.Level), 4},
    {"[Log_file]\nLevel=261", FIELD(IniSettings.Log_file.Level), 4},
    {"[Log_file]\nLevel=3", FIELD(IniSettings.Log_file.Level), 3},
    {"[UpdateEC]\nEC_BlockSize=300", FIELD(IniSettings.UpdateEC.EC_BlockSize), 44},
    {"[FlashSecureBIOSOverride]\nAction=258", FIELD(IniSettings.FlashSecureBIOSOverride.Action), 2},
    {"[FlashSecureBiosOverride]\nAction=4", FIELD(IniSettings.FlashSecureBIOSOverride.Action), 4},
    {"[Others]\nSMIErrorRetry=4294967295", FIELD(IniSettings.Others.SMIErrorRetry), 0xFFFFFFFF},
    {"[Platform_Check]\nFlag=259", FIELD(GetPlatformCheckFlag()), 3},
    // BatteryBound only with BatteryCheck=1
    {"[AC_Adapter]\nBatteryCheck=0\nBatteryBound=30", FIELD(IniSettings.AC_Adapter.BatteryBound), 0xFF},
    {"[AC_Adapter]\nBatteryCheck=1\nBatteryBound=30", FIELD(IniSettings.AC_Adapter.BatteryBound), 30},
    // the named force-flash flags and the Type# keys only ever add
    {"[ForceFlash]\nDXE=1\nType#03=0", FIELD(IniSettings.ForceFlash.Type[3]), 1},
    {"[ForceFlash]\nDXE=0\nType#03=1", FIELD(IniSettings.ForceFlash.Type[3]), 1},
    {"[ForceFlash]\nPassword=1", FIELD(IniSettings.ForceFlash.Type[0x0F]), 1},
    {"[ForceFlash]\nOEM_NVS=1", FIELD(IniSettings.ForceFlash.Type[0x10]), 1},
    {"[ForceFlash]\nType#FE=1", FIELD(IniSettings.ForceFlash.Type[0xFE]), 1},
    {"[ForceFlash]\nALL=1", FIELD(IsForceFlashAll()), 1},
    {"[UpdateEC]\nIgnore_21h=1", FIELD(GetIgnore21h()), 1},
    // an empty [CommonFlash] switches it on and empties every message
    {"[CommonFlash]\n", FIELD(IniSettings.CommonFlash.EnableCommonFlash), 1},
    {"[CommonFlash]\n", FIELD(IniSettings.CommonFlash.ErrorMsg[0][0]), 0},
    {"[Others]\n", FIELD(IniSettings.CommonFlash.EnableCommonFlash), 0},
    {"[Others]\n", FIELD(IniSettings.CommonFlash.ErrorMsg[0x12][0]), 0},
    // quotes around a hook-point message go
    {"[UI]\nHookPointErrorMessage05=\"Stop here\"", FIELD(strcmp(IniSettings.UI.HookPointErrorMessage[5], "Stop here")), 0},
    // a text missing from a loaded platform.ini is empty, not its default
    {"[Log_file]\nFlag=1", FIELD(IniSettings.Log_file.FileName[0]), 0},
    {"[AutoWakeup]\nINTERVAL=60", FIELD(IniSettings.AutoWakeup.interval), 60},
    {"[PreFlash]\nEraseDataType=0x10", FIELD(IniSettings.PreFlash.EraseDataType[0]), 0x10},
    {"[PreFlash]\nEraseDataType=1G", FIELD(IniSettings.PreFlash.EraseDataType[0]), 0},
};
#undef FIELD

// Each row starts from fresh defaults. SCOPED_TRACE prints the row's text on a failure, so the
// failing row can be found.
TEST_F(SettingsSectionsTest, FieldsAfterOneLoad) {
  for (const FieldCase &Case : kFieldCases) {
    SCOPED_TRACE(Case.Text);
    LoadFresh(Case.Text);
    EXPECT_EQ(Case.Field(), Case.Expected);
  }
}

TEST_F(SettingsSectionsTest, TypeFFIsNeverRead) {
  // The list ends at FEh: a Type#FF key lands nowhere.
  LoadFresh("[ForceFlash]\nType#FF=1\n");
  // Every slot stays zero, so the FFh key was neither stored nor moved into a neighbouring slot.
  for (UINT32 i = 0; i < INI_FORCE_FLASH_TYPES; ++i) EXPECT_EQ(IniSettings.ForceFlash.Type[i], 0) << i;
  // ALP stays 0 as well, so the key did not reach a named flag either.
  EXPECT_EQ(IniSettings.ForceFlash.ALP, 0);
}

struct DeviceOrderCase {
  const char *Value;
  // Holds all INI_DEVICE_ORDER_ENTRIES bytes, so memcmp also checks the tail past the listed
  // names.
  UINT8 Order[INI_DEVICE_ORDER_ENTRIES];
};

TEST_F(SettingsSectionsTest, DeviceOrder) {
  // The rows map SD and eMMC to 1, NVMe to 2, SATA to 3, ATAPI to 4 and USB to 5, with quotes,
  // spaces and letter case ignored. Names fill slots from the first. An empty item between commas
  // uses up a slot but leaves its 2. Slots the value does not reach keep 2,3,4,5 and then zeros.
  // In the last row, the eleventh name, NVMe, finds no slot and is dropped.
  const DeviceOrderCase Cases[] = {
      {"USB", {5, 2, 3, 4, 5, 0, 0, 0, 0, 0}},
      {"NVMe, \"usb\"", {2, 5, 3, 4, 5, 0, 0, 0, 0, 0}},
      {"SD,SATA", {1, 3, 3, 4, 5, 0, 0, 0, 0, 0}},
      {"emmc,,atapi", {1, 2, 4, 4, 5, 0, 0, 0, 0, 0}},
      {"USB,USB,USB,USB,USB,USB,USB,USB,USB,USB,NVMe", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
  };
  for (const DeviceOrderCase &Case : Cases) {
    SCOPED_TRACE(Case.Value);
    LoadFresh(std::string("[SecureUpdate]\nDeviceOrder=") + Case.Value + "\n");
    EXPECT_EQ(0, memcmp(IniSettings.SecureUpdate.DeviceOrder, Case.Order, sizeof(Case.Order)));
  }
}

// Load runs here without InitialIniConfig. The MaskByte keys missing from the second text are set
// back to 0 by the read itself, not left at 0x5A and 7.
TEST_F(SettingsSectionsTest, MaskBytesFallBackToZeroNotToTheLastLoad) {
  LoadFresh("[UpdateEC]\nMaskByte0=0x5A\nMaskByte31=7\n");
  EXPECT_EQ(IniSettings.UpdateEC.MaskByte[0], 0x5A);
  EXPECT_EQ(IniSettings.UpdateEC.MaskByte[31], 7);
  Load("[UpdateEC]\nProgress_Bar=0\n");
  EXPECT_EQ(IniSettings.UpdateEC.MaskByte[0], 0);
  EXPECT_EQ(IniSettings.UpdateEC.MaskByte[31], 0);
}

TEST_F(SettingsSectionsTest, MultiFdOnlyWhenAskedAndKeptByDefaults) {
  const std::string Text = "[MULTI_FD]\nFlag=1\nFD#07=ID,Board,a.bin\n[FlashComplete]\nPauseWarning=MessageStringB03\n";
  // With ReadMultiFdSection 0 the whole [MULTI_FD] section is skipped. With 1, the FD#07 text is
  // stored exactly as written.
  LoadFresh(Text, 0);
  EXPECT_EQ(IniSettings.MULTI_FD.Flag, 0);
  EXPECT_STREQ(IniSettings.MULTI_FD.FD[7], "");
  LoadFresh(Text, 1);
  EXPECT_EQ(IniSettings.MULTI_FD.Flag, 1);
  EXPECT_STREQ(IniSettings.MULTI_FD.FD[7], "ID,Board,a.bin");
  // A second run's defaults restore everything but these two.
  InitialIniConfig();
  // Defaults put Flag back to 0 but leave FD[7] holding the loaded text.
  EXPECT_EQ(IniSettings.MULTI_FD.Flag, 0);
  EXPECT_STREQ(IniSettings.MULTI_FD.FD[7], "ID,Board,a.bin");
  EXPECT_STREQ(IniSettings.FlashComplete.PauseWarning, "MessageStringB03");
  EXPECT_STREQ(IniSettings.Log_file.FileName, "KESTRO.Log");
}

TEST_F(SettingsSectionsTest, HandlersFillAnyRecordAndIgnoreBadCalls) {
  LoadFresh("[Log_file]\nFlag=1\nLevel=2\n");
  // Zeroed first so that memcmp below compares known bytes.
  IniLogFileSettings Local = {};
  IniLogFile(INI_MODE_DEFAULTS, &Local);
  EXPECT_STREQ(Local.FileName, "KESTRO.Log");
  IniLogFile(INI_MODE_READ, &Local);
  EXPECT_EQ(Local.Flag, 1);
  EXPECT_EQ(Local.Level, 2);
  IniLogFileSettings Before = Local;
  // Mode 3 and a null record must both return without touching anything; the memcmp against Before
  // proves Local is byte for byte unchanged.
  IniLogFile(3, &Local);
  IniLogFile(INI_MODE_DEFAULTS, nullptr);
  EXPECT_EQ(0, memcmp(&Before, &Local, sizeof(Local)));
}

TEST_F(SettingsSectionsTest, CommonFlashDefaults) {
  IniCommonFlashSettings Local;
  // Filling with 'x' makes any byte that IniCommonFlash leaves unwritten show up as non-empty
  // text.
  memset(&Local, 'x', sizeof(Local));
  IniCommonFlash(INI_MODE_DEFAULTS, &Local);
  EXPECT_EQ(Local.EnableCommonFlash, 0);
  EXPECT_STREQ(Local.SwitchString, "");
  EXPECT_STREQ(Local.ErrorMsg[0x00], "No error!");
  EXPECT_STREQ(Local.ErrorMsg[0x03], "DC gas gauge under xx%!");
  EXPECT_STREQ(Local.ErrorMsg[0x05], "Model name compare error!");
  EXPECT_STREQ(Local.ErrorMsg[0x06], "");
  EXPECT_STREQ(Local.ErrorMsg[0x10], "Not support this version of Flash Common Interface!");
  EXPECT_STREQ(Local.ErrorMsg[0x12], "Show model name string length more than xx bytes.");
  EXPECT_STREQ(Local.ErrorMsg[0x13], "");
  EXPECT_EQ(Local.ErrorMsg[0x13][INI_STRING_SIZE - 1], 0);  // cleared whole, not just terminated
}

TEST_F(SettingsSectionsTest, FactoryOnlyLoadReadsOneSection) {
  InitialIniConfig();
  const char Text[] = "[SecurityFlashFactoryUpdate]\nUpdateNvStorage=1\n[Others]\nDisableVerify=1\n";
  // The literal is copied so that a writable buffer and a size variable can be passed, as Load
  // does. The fourth argument 1 reads only [SecurityFlashFactoryUpdate], so DisableVerify in
  // [Others] stays 0.
  std::string Copy(Text);
  UINT32 Size = (UINT32)Copy.size();
  LoadConfig(Copy.data(), &Size, 1, 1);
  EXPECT_EQ(IniSettings.SecurityFlashFactoryUpdate.UpdateNvStorage, 1);
  EXPECT_EQ(IniSettings.Others.DisableVerify, 0);
}

TEST_F(SettingsSectionsTest, DumpConditions) {
  LoadFresh("[Bios_Version_Check]\nFlag=3\n[ForceFlash]\nALP=0\n[EngineeringErrorDisable]\nSkipSecureBootProtectionCheck=1\n");
  ClearConsole();
  DumpIniSettings();
  const std::string Dump = Console();
  // With Flag=3 the CheckByBios line is left out, yet its error message still prints as empty
  // quotes. ALP=0 hides ALP. The engineering section never shows, even with a key set, and
  // [CommonFlash] is absent while it is not enabled.
  EXPECT_THAT(Dump, Not(HasSubstr("CheckByBios=")));
  EXPECT_THAT(Dump, HasSubstr("CheckByBiosErrorMessage=\"\""));
  EXPECT_THAT(Dump, Not(HasSubstr("ALP=")));
  EXPECT_THAT(Dump, Not(HasSubstr("EngineeringErrorDisable")));
  EXPECT_THAT(Dump, Not(HasSubstr("[CommonFlash]")));
  // A negative Flag, taken as signed, still shows CheckByBios.
  LoadFresh("[Bios_Version_Check]\nFlag=4294967295\n");
  ClearConsole();
  DumpIniSettings();
  // 4294967295 is 0xFFFFFFFF, which prints as -1 when read as a signed 32-bit value.
  EXPECT_THAT(Console(), HasSubstr("\r\nFlag=-1\r\nSameVersionErrorMessage=\"\"\r\nOlderVersionErrorMessage=\"\"\r\nCheckByBios=0\r\n"));
}

TEST_F(SettingsSectionsTest, SourceLineNamesEverySourceSoFar) {
  SetIniSourceFlag(INI_SOURCE_EXTERNAL);
  SetIniSourceFlag(INI_SOURCE_PACKAGE);
  // Setting External a second time still names it only once. find(...)==0 also pins the header to
  // the very start of the console.
  SetIniSourceFlag(INI_SOURCE_EXTERNAL);
  ClearConsole();
  DumpIniSettings();
  EXPECT_EQ(Console().find("\r\n========== Platform.ini Settings Start ==========\r\n"
                           "(ini file found in: External Package )\r\n"),
            0u);
}

TEST_F(SettingsSectionsTest, Messages) {
  LoadFresh("[UI]\n"
            "ExtEcUpdateErrorMessage=\"General\\r\\nfailure\"\n"
            "extecupdateerrormessage1a=Code 1A\n"
            "HookPointErrorMessage00=first\n"
            "HookPointErrorMessageFE=\"last\\nline\"\n");
  // When the generic message is fetched, its quotes are removed and the \r\n escapes become a real
  // CR LF. The caller frees each returned text.
  CHAR16 *Text = GetExtEcUpdateErrorMessage(0);
  EXPECT_EQ(std::u16string(Text), u"General\r\nfailure");
  FreeMemory(&Text);
  // The lower-case key with the suffix 1a is found for code 0x1A; case does not matter in the key
  // name.
  Text = GetExtEcUpdateErrorMessage(0x1A);
  EXPECT_EQ(std::u16string(Text), u"Code 1A");
  FreeMemory(&Text);
  // Code 0x1B has no key of its own, so it falls back to the generic message.
  Text = GetExtEcUpdateErrorMessage(0x1B);
  EXPECT_EQ(std::u16string(Text), u"General\r\nfailure");
  FreeMemory(&Text);
  // The setting itself stays as read.
  EXPECT_STREQ(IniSettings.UI.ExtEcUpdateErrorMessage, "\"General\\r\\nfailure\"");

  CHAR8 *Message = nullptr;
  // FEh is accepted, and the quotes and the \n escape are handled as for the EC message.
  EXPECT_TRUE(GetHookPointErrorMessage(&Message, 0xFE));
  EXPECT_STREQ(Message, "last\nline");
  EXPECT_FALSE(GetHookPointErrorMessage(&Message, 0xFF));
  EXPECT_EQ(Message, nullptr);  // the caller's text is freed either way
  // Index 0 gives the unquoted text as written.
  EXPECT_TRUE(GetHookPointErrorMessage(&Message, 0));
  EXPECT_STREQ(Message, "first");
  FreeMemory(&Message);
}

TEST_F(SettingsSectionsTest, ParametersGoToTheFirmwareListUpperCased) {
  LoadFresh("[ParamForBiosReference]\nParam1=cus01\nParam3=Mfg\n");
  PassParamForBiosReference();
  // Each given parameter is upper-cased and followed by '#'. The missing Param2 adds nothing, not
  // even a '#'. The stored setting keeps its own case.
  EXPECT_STREQ((const char *)GetBiosParameterList(), "CUS01#MFG#");
  EXPECT_STREQ(IniSettings.ParamForBiosReference.Param[0], "cus01");
}

}  // namespace
