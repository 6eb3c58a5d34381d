// IniSettings: every platform.ini setting of a run, one sub-record per
// section, and the small accessors that other code reads it through. Only
// config code writes it (settings_walker.h: the section handlers, the walker
// and its entry points); firmware code reads it through this header alone.
//
// The record lives only in the driver, so it is laid out naturally; field
// widths still matter: a u8 field keeps the low byte of what is read.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 INI_STRING_SIZE = 1024;  // 1023 characters and the NUL

inline constexpr UINT32 INI_COMMON_FLASH_MESSAGES = 20;   // ErrorMsg00 .. ErrorMsg13
inline constexpr UINT32 INI_MULTI_FD_ENTRIES = 100;       // FD#00 .. FD#99
inline constexpr UINT32 INI_HOOK_POINT_MESSAGES = 255;    // HookPointErrorMessage00 .. FE
inline constexpr UINT32 INI_PLATFORM_NAMES = 20;          // PlatformName1 .. 20
inline constexpr UINT32 INI_PLATFORM_VERSIONS = 20;       // Version1 .. 20
inline constexpr UINT32 INI_FORCE_FLASH_TYPES = 255;      // Type#00 .. Type#FE
inline constexpr UINT32 INI_EC_MASK_BYTES = 32;           // MaskByte0 .. MaskByte31
inline constexpr UINT32 INI_DEVICE_ORDER_ENTRIES = 10;
inline constexpr UINT32 INI_ERASE_DATA_TYPES = 255;
inline constexpr UINT32 INI_BIOS_PARAMETERS = 20;         // Param1 .. Param20

struct IniLogFileSettings {
  UINT8 Flag;
  CHAR8 FileName[INI_STRING_SIZE];
  UINT8 Level;  // at most 4
  UINT8 LogOnScreen;
};

struct IniCommonFlashSettings {
  UINT8 EnableCommonFlash;  // the [CommonFlash] header stands in the text
  CHAR8 SwitchString[INI_STRING_SIZE];
  CHAR8 ErrorMsg[INI_COMMON_FLASH_MESSAGES][INI_STRING_SIZE];
};

struct IniMultiFdSettings {
  UINT8 Flag;
  CHAR8 FD[INI_MULTI_FD_ENTRIES][INI_STRING_SIZE];
};

struct IniUiSettings {
  UINT8 Elapse;
  UINT8 PassUpdateProgressToBios;
  UINT8 ShowEcUpdateProgress;
  CHAR8 ExtEcUpdateErrorMessage[INI_STRING_SIZE];
  CHAR8 HookPointErrorMessage[INI_HOOK_POINT_MESSAGES][INI_STRING_SIZE];
};

struct IniAcAdapterSettings {
  UINT8 Flag;
  UINT8 BatteryCheck;
  UINT8 BatteryBound;  // FFh: the firmware's bound
  CHAR8 LauncherAcWarning[INI_STRING_SIZE];  // [MessageStringTable] keys
  CHAR8 SecurityAcWarning[INI_STRING_SIZE];
};

struct IniPlatformCheckSettings {
  UINT32 Flag;
  CHAR8 NotTargetPlatformErrorMessage[INI_STRING_SIZE];
  CHAR8 PlatformName[INI_PLATFORM_NAMES][INI_STRING_SIZE];
};

struct IniPlatformVersionSettings {
  UINT32 Flag;
  CHAR8 Version[INI_PLATFORM_VERSIONS][INI_STRING_SIZE];
};

struct IniBiosVersionCheckSettings {
  UINT32 Flag;
  CHAR8 SameVersionErrorMessage[INI_STRING_SIZE];
  CHAR8 OlderVersionErrorMessage[INI_STRING_SIZE];
  UINT8 CheckByBios;
  CHAR8 CheckByBiosErrorMessage[INI_STRING_SIZE];
};

struct IniBiosVersionFormatSettings {
  UINT8 BIOSVFEnable;
  CHAR8 VersionFormat[INI_STRING_SIZE];
};

struct IniFlashCompleteSettings {
  UINT32 Action;  // CompleteAction code
  UINT8 Pause;
  CHAR8 PauseWarning[INI_STRING_SIZE];  // [MessageStringTable] key
};

struct IniFlashSecureBiosOverrideSettings {
  UINT8 EnableFlashSecureBIOSOverride;
  UINT8 Action;
};

struct IniForceFlashSettings {
  UINT8 ALL;
  UINT8 BB_PEI;
  UINT8 CPU_Microcode;
  UINT8 Variable;
  UINT8 DXE;
  UINT8 EC;
  UINT8 Password;
  UINT8 OEM_NVS;
  UINT8 Logo;
  UINT8 Type[INI_FORCE_FLASH_TYPES];  // indexed by RomRegionType
  UINT8 ALP;
  UINT8 UseBvdtRomMap;
};

struct IniRegionSettings {
  UINT8 BIOS;
  UINT8 GbE;
  UINT8 ME;
  UINT8 EC;
  UINT8 DESC;
  UINT8 Platform_Data;
};

struct IniUpdateEcSettings {
  UINT8 Progress_Bar;
  CHAR8 EC_DockWarning[INI_STRING_SIZE];  // [MessageStringTable] key
  UINT8 Ignore_21h;
  UINT8 Action_20h;
  UINT8 EC_BlockSize;  // KiB
  UINT8 EnableECProtectMask;
  UINT8 ProtectMaskBitCount;
  UINT8 MaskByte[INI_EC_MASK_BYTES];
};

struct IniUpdateOemMeSettings {
  CHAR8 MEFileName[INI_STRING_SIZE];
  CHAR8 Command[INI_STRING_SIZE];
};

struct IniUpdateDeviceFirmwareSettings {
  UINT32 VerifyErrorRetry;
};

struct IniReturnErrorCodeSettings {
  UINT32 FileNotFound;
  UINT32 ErrorBeforeFlash;
  UINT32 BatteryNotConnect;
  UINT32 BatteryCapacityNotEnough;
  UINT32 WriteROMFail;
  UINT32 WriteECFail;
  UINT32 WriteExtraDataFail;
};

struct IniReturnCodeDefinitionSettings {
  UINT32 RETURN_SUCCESSFUL;
  UINT32 RETURN_MODEL_CHECK_FAIL;
  UINT32 RETURN_USER_CONFIRM_CANCEL;
  UINT32 RETURN_AC_NOT_CONNECT;
  UINT32 RETURN_LOAD_DRIVER_FAIL;
  UINT32 RETURN_NEED_REBOOT;
  UINT32 RETURN_USER_EXIT;
  UINT32 RETURN_SAME_VERSION_CHECK;
};

struct IniOthersSettings {
  UINT8 DisableCompare;
  UINT8 DisableVerify;
  UINT32 VerifyErrorRetry;
  UINT32 SMIErrorRetryDelay;  // milliseconds
  UINT32 SMIErrorRetry;
  UINT8 DisableSecureCapsuleFlash;
  UINT8 EnableProtectionRegionMovement;
  UINT8 EnablePrivateRegionMovement;
};

struct IniFactoryCopySettings {
  UINT8 Restore;
};

struct IniSecurityFlashFactoryUpdateSettings {
  UINT8 UpdateNvStorage;
  UINT8 UpdateFactoryCopy;
};

struct IniEngineeringErrorDisableSettings {
  UINT8 SkipSecureBootProtectionCheck;
};

struct IniSecureUpdateSettings {
  UINT8 viaESP;
  UINT32 ViaESPCopyFileWaitingTime;  // seconds
  UINT8 DeviceOrder[INI_DEVICE_ORDER_ENTRIES];  // 1 eMMC, 2 NVMe, 3 SATA, 4 ATAPI, 5 USB; 0 ends
};

struct IniAutoWakeupSettings {
  UINT8 Flag;
  UINT32 interval;  // seconds
};

struct IniPassToBiosSettings {
  UINT8 ClearTXE;
};

struct IniPreFlashSettings {
  UINT8 EraseDataType[INI_ERASE_DATA_TYPES];  // RomRegionType to erase; FFh ends
};

struct IniParamForBiosReferenceSettings {
  CHAR8 Param[INI_BIOS_PARAMETERS][INI_STRING_SIZE];
};

struct IniSettingsRecord {
  IniLogFileSettings Log_file;
  IniCommonFlashSettings CommonFlash;
  IniMultiFdSettings MULTI_FD;
  IniUiSettings UI;
  IniAcAdapterSettings AC_Adapter;
  IniPlatformCheckSettings Platform_Check;
  IniPlatformVersionSettings PlatformVersion;
  IniBiosVersionCheckSettings Bios_Version_Check;
  IniBiosVersionFormatSettings BIOSVersionFormat;
  IniFlashCompleteSettings FlashComplete;
  IniFlashSecureBiosOverrideSettings FlashSecureBIOSOverride;
  IniForceFlashSettings ForceFlash;
  IniRegionSettings Region;
  IniUpdateEcSettings UpdateEC;
  IniUpdateOemMeSettings UpdateOEMME;
  IniUpdateDeviceFirmwareSettings UpdateDeviceFirmware;
  IniReturnErrorCodeSettings ReturnErrorCode;
  IniReturnCodeDefinitionSettings ReturnCodeDefinition;
  IniOthersSettings Others;
  IniFactoryCopySettings FactoryCopy;
  IniSecurityFlashFactoryUpdateSettings SecurityFlashFactoryUpdate;
  IniEngineeringErrorDisableSettings EngineeringErrorDisable;
  IniSecureUpdateSettings SecureUpdate;
  IniAutoWakeupSettings AutoWakeup;
  IniPassToBiosSettings PassToBios;
  IniPreFlashSettings PreFlash;
  IniParamForBiosReferenceSettings ParamForBiosReference;
};

// The settings of the run; all zero at load.
extern IniSettingsRecord IniSettings;

UINT8 GetPlatformCheckFlag();  // low byte of [Platform_Check] Flag
UINT8 GetIgnore21h();          // [UpdateEC] Ignore_21h
UINT8 IsForceFlashAll();       // [ForceFlash] ALL

// New UTF-16 text (caller frees) of [UI] ExtEcUpdateErrorMessage<code in hex>
// or, for code 0 or a missing key, of [UI] ExtEcUpdateErrorMessage; NULL
// when memory runs out.
CHAR16 *GetExtEcUpdateErrorMessage(UINT32 Code);
// Frees *Text, then sets it to a new copy of [UI] HookPointErrorMessage<N>
// (quotes removed, \r and \n made CR and LF). FALSE for N above FEh.
BOOLEAN GetHookPointErrorMessage(CHAR8 **Text, UINT32 N);
