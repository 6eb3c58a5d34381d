// Platform information (ZENTI 11h): the board's model name and BIOS version
// and the BIOS control switches that turn the driver's checks on and off.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 PLATFORM_INFO_INPUT_SIZE = 4096;
inline constexpr UINT32 PLATFORM_INFO_AREA_SIZE = 320;
inline constexpr UINT32 PLATFORM_INFO_TEXT_CHARS = 256;

#pragma pack(push, 1)
struct PlatformInfoAnswer {
  UINT8 Status;        // AL
  UINT8 BiosSwitch;    // AH
  UINT32 ExtendSwitch; // ECX
  UINT8 Information[PLATFORM_INFO_AREA_SIZE];  // model name (64 bytes), BIOS version (256 bytes), UTF-16
};
static_assert(sizeof(PlatformInfoAnswer) == 326);

struct PlatformInfo {
  CHAR16 ModelName[PLATFORM_INFO_TEXT_CHARS];
  CHAR16 Version[PLATFORM_INFO_TEXT_CHARS];
};
static_assert(sizeof(PlatformInfo) == 1024);

struct BiosControlSwitch {
  UINT8 CheckModelName;
  UINT8 CheckModelVersion;
  UINT8 DisplayModelName;
  UINT8 DisplayModelVersion;
  UINT8 AllowSameVersionUpdate;
  UINT8 CompareBeforeWrite;
  UINT8 VerifyFileChecksum;
  UINT8 AllowAlpCommand;
};
static_assert(sizeof(BiosControlSwitch) == 8);
#pragma pack(pop)

// "$BUFFER_" and the size, the rest zero.
BOOLEAN Prepare11hInputStructure(VOID *Buffer, UINT32 Size);
// Input: the 4096-byte request, which comes back as the firmware left it.
BOOLEAN Zenti_11h(VOID *Input, PlatformInfoAnswer *Answer);
BOOLEAN Process11hOutputData(const PlatformInfoAnswer *Answer, PlatformInfo *Info, BiosControlSwitch *Switch);
VOID LogBiosControlSwitch(const BiosControlSwitch *Switch);
BOOLEAN FuncGetPlatformInfo(PlatformInfo *Out);
BOOLEAN DataGetPlatformInfo(PlatformInfo *Out);
// Asks once per driver life; later calls answer from the kept record, and a
// failed first call stays failed.
BOOLEAN SMI_GetPlatformInfo(PlatformInfo *Out);
VOID GetBiosControlSwitch(BiosControlSwitch *Out);
BOOLEAN IsAlpCommandAllowed();
BOOLEAN IsCompareBeforeWriteDisabled();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetPlatformInfoAtLoad();
