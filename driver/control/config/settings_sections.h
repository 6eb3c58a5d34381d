// The section descriptions the walker runs (one per sub-record of IniSettings).
#pragma once

#include "control/config/settings_engine.h"

// The descriptors are defined as constexpr in the settings .cpp files. A namespace-scope const
// variable gets internal linkage unless an extern declaration comes first, so each defining file
// must include this header before its definitions.
extern const IniSectionDesc LogFileSection;
extern const IniSectionDesc CommonFlashSection;
extern const IniSectionDesc MultiFdSection;
extern const IniSectionDesc UiSection;
extern const IniSectionDesc AcAdapterSection;
extern const IniSectionDesc PlatformCheckSection;
extern const IniSectionDesc PlatformVersionSection;
extern const IniSectionDesc BiosVersionCheckSection;
extern const IniSectionDesc BiosVersionFormatSection;
extern const IniSectionDesc FlashCompleteSection;
extern const IniSectionDesc FlashSecureBiosOverrideSection;
extern const IniSectionDesc ForceFlashSection;
extern const IniSectionDesc RegionSection;
extern const IniSectionDesc UpdateEcSection;
extern const IniSectionDesc UpdateOemMeSection;
extern const IniSectionDesc UpdateDeviceFirmwareSection;
extern const IniSectionDesc ReturnErrorCodeSection;
extern const IniSectionDesc ReturnCodeDefinitionSection;
extern const IniSectionDesc OthersSection;
extern const IniSectionDesc FactoryCopySection;
extern const IniSectionDesc SecurityFlashFactoryUpdateSection;
extern const IniSectionDesc EngineeringErrorDisableSection;
extern const IniSectionDesc SecureUpdateSection;
extern const IniSectionDesc AutoWakeupSection;
extern const IniSectionDesc PassToBiosSection;
extern const IniSectionDesc PreFlashSection;
extern const IniSectionDesc ParamForBiosReferenceSection;

// Back to the values the driver image holds at load (ResetLoadState), one
// per file of this module.
VOID ResetSettingsListsAtLoad();
// Defined in settings_walker.cpp, where it zeroes IniSettings and ReadMultiFd, so every sub-record
// and the MULTI_FD read choice go back to zero.
VOID ResetIniSettingsAtLoad();
