// The section handlers of IniSettings, the walker that runs them in a fixed
// order, and the entry points built on it (defaults, load, dump). Config
// code, the two run mains and the log set-up use it; firmware code reads
// only the record (ini_settings.h).
#pragma once

#include "control/config/ini_settings.h"

// IniHandlerMode: what a section handler does.
inline constexpr UINT8 INI_MODE_DEFAULTS = 0;  // store the built-in defaults
inline constexpr UINT8 INI_MODE_READ = 1;      // read from the installed platform.ini text
inline constexpr UINT8 INI_MODE_DUMP = 2;      // write the section to the log (level 4)

// Latest LoadIniConfig argument: the walker reads [MULTI_FD] only when set.
extern UINT8 ReadMultiFd;

// Section handlers (IniSectionHandler shape: mode, the section's record). A
// handler can fill a record other than IniSettings; an unknown mode or a NULL
// record does nothing.
void IniLogFile(UINT8 Mode, IniLogFileSettings *Record);
void IniCommonFlash(UINT8 Mode, IniCommonFlashSettings *Record);
void IniMultiFd(UINT8 Mode, IniMultiFdSettings *Record);
void IniUi(UINT8 Mode, IniUiSettings *Record);
void IniAcAdapter(UINT8 Mode, IniAcAdapterSettings *Record);
void IniPlatformCheck(UINT8 Mode, IniPlatformCheckSettings *Record);
void IniPlatformVersion(UINT8 Mode, IniPlatformVersionSettings *Record);
void IniBiosVersionCheck(UINT8 Mode, IniBiosVersionCheckSettings *Record);
void IniBiosVersionFormat(UINT8 Mode, IniBiosVersionFormatSettings *Record);
void IniSectionFlashComplete(UINT8 Mode, IniFlashCompleteSettings *Record);
void IniSectionFlashSecureBiosOverride(UINT8 Mode, IniFlashSecureBiosOverrideSettings *Record);
void IniForceFlash(UINT8 Mode, IniForceFlashSettings *Record);
void IniRegion(UINT8 Mode, IniRegionSettings *Record);
void IniUpdateEc(UINT8 Mode, IniUpdateEcSettings *Record);
void IniUpdateOemMe(UINT8 Mode, IniUpdateOemMeSettings *Record);
void IniUpdateDeviceFirmware(UINT8 Mode, IniUpdateDeviceFirmwareSettings *Record);
void IniReturnErrorCode(UINT8 Mode, IniReturnErrorCodeSettings *Record);
void IniReturnCodeDefinition(UINT8 Mode, IniReturnCodeDefinitionSettings *Record);
void IniOthers(UINT8 Mode, IniOthersSettings *Record);
void IniFactoryCopy(UINT8 Mode, IniFactoryCopySettings *Record);
void IniSecurityFlashFactoryUpdate(UINT8 Mode, IniSecurityFlashFactoryUpdateSettings *Record);
void IniEngineeringErrorDisable(UINT8 Mode, IniEngineeringErrorDisableSettings *Record);
void IniSecureUpdate(UINT8 Mode, IniSecureUpdateSettings *Record);
void IniAutoWakeup(UINT8 Mode, IniAutoWakeupSettings *Record);
void IniPassToBios(UINT8 Mode, IniPassToBiosSettings *Record);
void IniPreFlash(UINT8 Mode, IniPreFlashSettings *Record);
void IniParamForBiosReference(UINT8 Mode, IniParamForBiosReferenceSettings *Record);

// Runs the 27 handlers on IniSettings in the walker order.
void ProcessIniSections(UINT8 Mode);
// The defaults, at the start of every run.
void InitialIniConfig();
// Reads every section from the installed text (record tables cleared first
// and closed after); [MULTI_FD] only when ReadMultiFdSection is set.
void LoadIniConfig(UINT8 ReadMultiFdSection);
// [SecurityFlashFactoryUpdate] only: defaults, then read.
void LoadSecurityFactoryConfig();
// The settings dump at level 4.
void DumpIniSettings();
// Hands every non-empty [ParamForBiosReference] entry to the firmware's
// parameter list.
void PassParamForBiosReference();
