// IniSettings, the walker over its 27 sections, the defaults, load and dump
// entry points built on it, and the small accessors.
#include <stddef.h>

#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "control/config/settings_sections.h"
#include "base/log.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

IniSettingsRecord IniSettings = {};
UINT8 ReadMultiFd = 0;

namespace {

struct WalkerStep {
  const IniSectionDesc *Section;
  UINT32 RecordOffset;  // of the sub-record in IniSettings
};

// The walker order fixes the order of the pass-to-firmware entries and of the
// dump: record order, except PassToBios second and the factory-update and
// engineering sections last.
constexpr WalkerStep kWalkerOrder[] = {
    {&LogFileSection, offsetof(IniSettingsRecord, Log_file)},
    {&PassToBiosSection, offsetof(IniSettingsRecord, PassToBios)},
    {&CommonFlashSection, offsetof(IniSettingsRecord, CommonFlash)},
    {&MultiFdSection, offsetof(IniSettingsRecord, MULTI_FD)},
    {&UiSection, offsetof(IniSettingsRecord, UI)},
    {&AcAdapterSection, offsetof(IniSettingsRecord, AC_Adapter)},
    {&PlatformCheckSection, offsetof(IniSettingsRecord, Platform_Check)},
    {&PlatformVersionSection, offsetof(IniSettingsRecord, PlatformVersion)},
    {&BiosVersionCheckSection, offsetof(IniSettingsRecord, Bios_Version_Check)},
    {&BiosVersionFormatSection, offsetof(IniSettingsRecord, BIOSVersionFormat)},
    {&FlashCompleteSection, offsetof(IniSettingsRecord, FlashComplete)},
    {&FlashSecureBiosOverrideSection, offsetof(IniSettingsRecord, FlashSecureBIOSOverride)},
    {&ForceFlashSection, offsetof(IniSettingsRecord, ForceFlash)},
    {&RegionSection, offsetof(IniSettingsRecord, Region)},
    {&UpdateEcSection, offsetof(IniSettingsRecord, UpdateEC)},
    {&UpdateOemMeSection, offsetof(IniSettingsRecord, UpdateOEMME)},
    {&UpdateDeviceFirmwareSection, offsetof(IniSettingsRecord, UpdateDeviceFirmware)},
    {&ReturnErrorCodeSection, offsetof(IniSettingsRecord, ReturnErrorCode)},
    {&ReturnCodeDefinitionSection, offsetof(IniSettingsRecord, ReturnCodeDefinition)},
    {&OthersSection, offsetof(IniSettingsRecord, Others)},
    {&FactoryCopySection, offsetof(IniSettingsRecord, FactoryCopy)},
    {&SecureUpdateSection, offsetof(IniSettingsRecord, SecureUpdate)},
    {&AutoWakeupSection, offsetof(IniSettingsRecord, AutoWakeup)},
    {&PreFlashSection, offsetof(IniSettingsRecord, PreFlash)},
    {&ParamForBiosReferenceSection, offsetof(IniSettingsRecord, ParamForBiosReference)},
    {&SecurityFlashFactoryUpdateSection, offsetof(IniSettingsRecord, SecurityFlashFactoryUpdate)},
    {&EngineeringErrorDisableSection, offsetof(IniSettingsRecord, EngineeringErrorDisable)},
};
static_assert(ARRAY_SIZE(kWalkerOrder) == 27);

// Source words of the dump, by IniSource bit.
struct SourceWord {
  UINT8 Bit;
  const CHAR16 *Word;
};
constexpr SourceWord kSourceWords[] = {
    {INI_SOURCE_CAPSULE, u"Capsule "},
    {INI_SOURCE_EXTERNAL, u"External "},
    {INI_SOURCE_PACKAGE, u"Package "},
    {INI_SOURCE_VARIABLE, u"Variable "},
};

}  // namespace

void ProcessIniSections(UINT8 Mode) {
  for (const WalkerStep &Step : kWalkerOrder) {
    if (Step.Section == &MultiFdSection && Mode == INI_MODE_READ && ReadMultiFd == 0) continue;
    RunIniSection(*Step.Section, Mode, (UINT8 *)&IniSettings + Step.RecordOffset);
  }
}

void InitialIniConfig() {
  TraceEnter("InitialIniConfig");
  ProcessIniSections(INI_MODE_DEFAULTS);
  TraceExit("InitialIniConfig");
}

void LoadIniConfig(UINT8 ReadMultiFdSection) {
  TraceEnter("LoadIniConfig");
  ClearIniRecordBuffers();
  ReadMultiFd = ReadMultiFdSection;
  ProcessIniSections(INI_MODE_READ);
  CloseIniRecordBuffers();
  TraceExit("LoadIniConfig");
}

void LoadSecurityFactoryConfig() {
  IniSecurityFlashFactoryUpdate(INI_MODE_DEFAULTS, &IniSettings.SecurityFlashFactoryUpdate);
  IniSecurityFlashFactoryUpdate(INI_MODE_READ, &IniSettings.SecurityFlashFactoryUpdate);
}

void DumpIniSettings() {
  LogMessage(LogLevelDetail, u"\r\n========== Platform.ini Settings Start ==========\r\n");
  const UINT8 Source = GetIniSource();
  if (Source == 0) {
    LogMessage(LogLevelDetail, u"(No ini file found)\r\n");
  } else {
    CHAR16 Words[64] = {};
    for (const SourceWord &Entry : kSourceWords)
      if (Source & Entry.Bit) StrCatS(Words, ARRAY_SIZE(Words), Entry.Word);
    LogMessage(LogLevelDetail, u"(ini file found in: %s)\r\n", Words);
  }
  ProcessIniSections(INI_MODE_DUMP);
  LogMessage(LogLevelDetail, u"\r\n=========== Platform.ini Settings End ===========\r\n");
}

UINT8 GetPlatformCheckFlag() { return (UINT8)IniSettings.Platform_Check.Flag; }
UINT8 GetIgnore21h() { return IniSettings.UpdateEC.Ignore_21h; }
UINT8 IsForceFlashAll() { return IniSettings.ForceFlash.ALL; }

VOID ResetIniSettingsAtLoad() {
  ZeroVariable(IniSettings);
  ZeroVariable(ReadMultiFd);
}
