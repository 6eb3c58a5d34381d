// Placeholders so callers link while the settings engine is being written.
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"

// Zero-initialized and never written in this file, so the accessors below read zeros.
// settings_walker.cpp also defines IniSettings and ReadMultiFd, so only one of the two files goes
// into a build.
IniSettingsRecord IniSettings = {};
UINT8 ReadMultiFd = 0;

// Every section handler ignores both Mode and the record, so defaults, reads and dumps leave
// IniSettings unchanged.
void IniLogFile(UINT8, IniLogFileSettings *) {}
void IniCommonFlash(UINT8, IniCommonFlashSettings *) {}
void IniMultiFd(UINT8, IniMultiFdSettings *) {}
void IniUi(UINT8, IniUiSettings *) {}
void IniAcAdapter(UINT8, IniAcAdapterSettings *) {}
void IniPlatformCheck(UINT8, IniPlatformCheckSettings *) {}
void IniPlatformVersion(UINT8, IniPlatformVersionSettings *) {}
void IniBiosVersionCheck(UINT8, IniBiosVersionCheckSettings *) {}
void IniBiosVersionFormat(UINT8, IniBiosVersionFormatSettings *) {}
void IniSectionFlashComplete(UINT8, IniFlashCompleteSettings *) {}
void IniSectionFlashSecureBiosOverride(UINT8, IniFlashSecureBiosOverrideSettings *) {}
void IniForceFlash(UINT8, IniForceFlashSettings *) {}
void IniRegion(UINT8, IniRegionSettings *) {}
void IniUpdateEc(UINT8, IniUpdateEcSettings *) {}
void IniUpdateOemMe(UINT8, IniUpdateOemMeSettings *) {}
void IniUpdateDeviceFirmware(UINT8, IniUpdateDeviceFirmwareSettings *) {}
void IniReturnErrorCode(UINT8, IniReturnErrorCodeSettings *) {}
void IniReturnCodeDefinition(UINT8, IniReturnCodeDefinitionSettings *) {}
void IniOthers(UINT8, IniOthersSettings *) {}
void IniFactoryCopy(UINT8, IniFactoryCopySettings *) {}
void IniSecurityFlashFactoryUpdate(UINT8, IniSecurityFlashFactoryUpdateSettings *) {}
void IniEngineeringErrorDisable(UINT8, IniEngineeringErrorDisableSettings *) {}
void IniSecureUpdate(UINT8, IniSecureUpdateSettings *) {}
void IniAutoWakeup(UINT8, IniAutoWakeupSettings *) {}
void IniPassToBios(UINT8, IniPassToBiosSettings *) {}
void IniPreFlash(UINT8, IniPreFlashSettings *) {}
void IniParamForBiosReference(UINT8, IniParamForBiosReferenceSettings *) {}
void ProcessIniSections(UINT8) {}
void InitialIniConfig() {}
void LoadIniConfig(UINT8) {}
void LoadSecurityFactoryConfig() {}
void DumpIniSettings() {}
// Same bodies as in settings_walker.cpp; with nothing written to IniSettings, all three return 0.
UINT8 GetPlatformCheckFlag() { return (UINT8)IniSettings.Platform_Check.Flag; }
UINT8 GetIgnore21h() { return IniSettings.UpdateEC.Ignore_21h; }
UINT8 IsForceFlashAll() { return IniSettings.ForceFlash.ALL; }
// Callers get nullptr and FALSE here, so they must handle having no message.
CHAR16 *GetExtEcUpdateErrorMessage(UINT32) { return nullptr; }
BOOLEAN GetHookPointErrorMessage(CHAR8 **, UINT32) { return FALSE; }
void PassParamForBiosReference() {}

void LoadConfig(CHAR8 *, UINT32 *, UINT8, UINT8) {}
UINT32 RemoveCommentLines(CHAR8 *, UINT32 *) { return 0; }
void NormalizeIniLines(CHAR8 *, UINT32 *, UINT32) {}
BOOLEAN SetIniBuffer(CHAR8 *, UINT32) { return FALSE; }
// Each out pointer is set only when it is non-null: the text to nullptr and the length to 0.
void GetIniBuffer(CHAR8 **Text, UINT32 *Length) {
  if (Text) *Text = nullptr;
  if (Length) *Length = 0;
}
BOOLEAN ReadIniKey(const CHAR8 *, const CHAR8 *, CHAR8 *, UINT32, UINT8) { return FALSE; }
// Value is emptied only when it is non-null and ValueSize is nonzero, so a zero-size buffer is
// never touched.
BOOLEAN GetIniString(const CHAR8 *, const CHAR8 *, CHAR8 *Value, UINT32 ValueSize, UINT8) {
  if (Value && ValueSize) Value[0] = 0;
  return FALSE;
}
UINT32 GetIniDecimal(const CHAR8 *, const CHAR8 *, UINT32 Default, UINT8) { return Default; }
UINT32 GetIniHex(const CHAR8 *, const CHAR8 *, UINT32 Default, UINT8) { return Default; }
// Returns TRUE only for a Default of exactly 1; a Default of 2 gives FALSE.
BOOLEAN GetIniBoolean(const CHAR8 *, const CHAR8 *, UINT8 Default, UINT8) { return Default == 1; }
BOOLEAN IsIniSectionPresent(const CHAR8 *, const CHAR8 *, UINT32) { return FALSE; }
void TrimBlanksAndQuotes(CHAR8 *) {}
const CHAR16 *GetMessageString(const CHAR8 *, const CHAR16 *Default) { return Default; }
BOOLEAN SetProfileString(const CHAR8 *, const CHAR8 *, const CHAR8 *) { return FALSE; }
// Static storage starts zero-filled, so GetIniConfigForBios hands out a buffer whose first byte is
// 0.
static CHAR8 PassToBiosStub[PASS_TO_BIOS_TABLES_SIZE];
void ClearIniRecordBuffers() {}
void CloseIniRecordBuffers() {}
const CHAR8 *GetIniConfigForBios() { return PassToBiosStub; }
BOOLEAN AppendIniRecord(const CHAR8 *, UINT32, const CHAR8 *, UINT32, const CHAR8 *) { return FALSE; }
// Bits only accumulate here: SetIniSourceFlag(1) then SetIniSourceFlag(4) makes GetIniSource
// return 5. Repeating a bit changes nothing, and nothing here clears the value.
static UINT8 IniSourceStub;
void SetIniSourceFlag(UINT8 Bit) { IniSourceStub |= Bit; }
UINT8 GetIniSource() { return IniSourceStub; }
