// IniSettings, the walker over its 27 sections, the defaults, load and dump
// entry points built on it, and the small accessors.
#include "control/config/settings_walker.h"

#include "control/config/platform_ini.h"
#include "base/log.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

// This is the one record every walker step hands to its section handler, with one sub-record per
// section. ResetIniSettingsAtLoad zeroes it.
IniSettingsRecord IniSettings = {};
// Set by LoadIniConfig and kept afterwards; ProcessIniSections checks it only in read mode.
UINT8 ReadMultiFd = 0;

namespace {

// One step of the walker: a section handler on its sub-record of IniSettings
// (the handler's record type is checked against the member's).
template <auto Member, auto Handler>
void RunOnSettings(UINT8 Mode) {
  // Each template instance is its own function that takes only the mode. That lets every step
  // share one function-pointer type, and two uses of the same Member and Handler yield the same
  // address.
  Handler(Mode, &(IniSettings.*Member));
}
using WalkerStep = void (*)(UINT8 Mode);

// The walker order fixes the order of the pass-to-firmware entries and of the
// dump: record order, except PassToBios second and the factory-update and
// engineering sections last.
constexpr WalkerStep kWalkerOrder[] = {
    RunOnSettings<&IniSettingsRecord::Log_file, IniLogFile>,
    RunOnSettings<&IniSettingsRecord::PassToBios, IniPassToBios>,
    RunOnSettings<&IniSettingsRecord::CommonFlash, IniCommonFlash>,
    RunOnSettings<&IniSettingsRecord::MULTI_FD, IniMultiFd>,
    RunOnSettings<&IniSettingsRecord::UI, IniUi>,
    RunOnSettings<&IniSettingsRecord::AC_Adapter, IniAcAdapter>,
    RunOnSettings<&IniSettingsRecord::Platform_Check, IniPlatformCheck>,
    RunOnSettings<&IniSettingsRecord::PlatformVersion, IniPlatformVersion>,
    RunOnSettings<&IniSettingsRecord::Bios_Version_Check, IniBiosVersionCheck>,
    RunOnSettings<&IniSettingsRecord::BIOSVersionFormat, IniBiosVersionFormat>,
    RunOnSettings<&IniSettingsRecord::FlashComplete, IniSectionFlashComplete>,
    RunOnSettings<&IniSettingsRecord::FlashSecureBIOSOverride, IniSectionFlashSecureBiosOverride>,
    RunOnSettings<&IniSettingsRecord::ForceFlash, IniForceFlash>,
    RunOnSettings<&IniSettingsRecord::Region, IniRegion>,
    RunOnSettings<&IniSettingsRecord::UpdateEC, IniUpdateEc>,
    RunOnSettings<&IniSettingsRecord::UpdateOEMME, IniUpdateOemMe>,
    RunOnSettings<&IniSettingsRecord::UpdateDeviceFirmware, IniUpdateDeviceFirmware>,
    RunOnSettings<&IniSettingsRecord::ReturnErrorCode, IniReturnErrorCode>,
    RunOnSettings<&IniSettingsRecord::ReturnCodeDefinition, IniReturnCodeDefinition>,
    RunOnSettings<&IniSettingsRecord::Others, IniOthers>,
    RunOnSettings<&IniSettingsRecord::FactoryCopy, IniFactoryCopy>,
    RunOnSettings<&IniSettingsRecord::SecureUpdate, IniSecureUpdate>,
    RunOnSettings<&IniSettingsRecord::AutoWakeup, IniAutoWakeup>,
    RunOnSettings<&IniSettingsRecord::PreFlash, IniPreFlash>,
    RunOnSettings<&IniSettingsRecord::ParamForBiosReference, IniParamForBiosReference>,
    RunOnSettings<&IniSettingsRecord::SecurityFlashFactoryUpdate, IniSecurityFlashFactoryUpdate>,
    RunOnSettings<&IniSettingsRecord::EngineeringErrorDisable, IniEngineeringErrorDisable>,
};
// Read only when the load asks for it.
constexpr WalkerStep kMultiFdStep = RunOnSettings<&IniSettingsRecord::MULTI_FD, IniMultiFd>;
// Adding or removing a section means changing this count, which matches the 27 descriptors
// declared in settings_sections.h.
static_assert(ARRAY_SIZE(kWalkerOrder) == 27);

// Source words of the dump, by IniSource bit.
struct SourceWord {
  // Mask tested against GetIniSource with a bitwise AND.
  UINT8 Bit;
  // Appended as is, trailing space included.
  const CHAR16 *Word;
};
// Table order sets the word order, so a source with the capsule and variable bits prints Capsule
// Variable.
constexpr SourceWord kSourceWords[] = {
    {INI_SOURCE_CAPSULE, u"Capsule "},
    {INI_SOURCE_EXTERNAL, u"External "},
    {INI_SOURCE_PACKAGE, u"Package "},
    {INI_SOURCE_VARIABLE, u"Variable "},
};

}  // namespace

void ProcessIniSections(UINT8 Mode) {
  for (const WalkerStep Step : kWalkerOrder) {
    // kMultiFdStep compares equal to the MULTI_FD entry of kWalkerOrder because both name the same
    // template instance. Only read mode with ReadMultiFd 0 skips that step.
    if (Step == kMultiFdStep && Mode == INI_MODE_READ && ReadMultiFd == 0) continue;
    Step(Mode);
  }
}

void InitialIniConfig() {
  TraceEnter("InitialIniConfig");
  // Covers all 27 sections, MULTI_FD included, because the skip applies only in read mode.
  ProcessIniSections(INI_MODE_DEFAULTS);
  TraceExit("InitialIniConfig");
}

void LoadIniConfig(UINT8 ReadMultiFdSection) {
  TraceEnter("LoadIniConfig");
  // The record buffers are cleared before the sections are read and closed after, so these two
  // calls must stay paired around the walk.
  ClearIniRecordBuffers();
  ReadMultiFd = ReadMultiFdSection;
  ProcessIniSections(INI_MODE_READ);
  CloseIniRecordBuffers();
  TraceExit("LoadIniConfig");
}

void LoadSecurityFactoryConfig() {
  // Only this one section is touched: defaults come first and the read second, so values found in
  // the file replace the defaults.
  IniSecurityFlashFactoryUpdate(INI_MODE_DEFAULTS, &IniSettings.SecurityFlashFactoryUpdate);
  IniSecurityFlashFactoryUpdate(INI_MODE_READ, &IniSettings.SecurityFlashFactoryUpdate);
}

void DumpIniSettings() {
  LogMessage(LogLevelDetail, u"\r\n========== Platform.ini Settings Start ==========\r\n");
  const UINT8 Source = GetIniSource();
  if (Source == 0) {
    LogMessage(LogLevelDetail, u"(No ini file found)\r\n");
  } else {
    // 64 CHAR16 holds all four words at once: 8 + 9 + 8 + 9 = 34 characters plus the terminator.
    CHAR16 Words[64] = {};
    for (const SourceWord &Entry : kSourceWords)
      if (Source & Entry.Bit) StrCatS(Words, ARRAY_SIZE(Words), Entry.Word);
    LogMessage(LogLevelDetail, u"(ini file found in: %s)\r\n", Words);
  }
  ProcessIniSections(INI_MODE_DUMP);
  LogMessage(LogLevelDetail, u"\r\n=========== Platform.ini Settings End ===========\r\n");
}

// The cast keeps only the low 8 bits of Flag.
UINT8 GetPlatformCheckFlag() { return (UINT8)IniSettings.Platform_Check.Flag; }
UINT8 GetIgnore21h() { return IniSettings.UpdateEC.Ignore_21h; }
UINT8 IsForceFlashAll() { return IniSettings.ForceFlash.ALL; }

// Leaves every sub-record at zero, and keeps MULTI_FD reading off until the next LoadIniConfig
// sets ReadMultiFd.
VOID ResetIniSettingsAtLoad() {
  ZeroVariable(IniSettings);
  ZeroVariable(ReadMultiFd);
}
