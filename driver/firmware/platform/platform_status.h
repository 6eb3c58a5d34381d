// What the firmware's platform status (ZENTI 10h) says about the platform:
// permission, interface version, power state, vendor, BIOS check structure
// and command filter; and the two vendor identities the vendor rules are
// keyed on.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The tool's introduction, sent in buffer 1.
struct ToolInformation {
  CHAR8 VersionTag[4];  // "$VER"
  UINT8 Major;          // 04h
  UINT8 Minor;          // 00h
  CHAR8 Build[3];       // "206"
  CHAR8 InterfaceTag[6];  // "$ZENTI"
  CHAR8 InterfaceVersion[3];  // "213"
};
static_assert(sizeof(ToolInformation) == 18);

struct BiosCheckStructure {
  CHAR8 Tag[8];  // "$BIOSCHK"
  UINT32 Size;   // counted from the tag
  UINT8 CheckBvdt;
};
static_assert(sizeof(BiosCheckStructure) == 13);

struct PlatformStatus {
  UINT8 Status;      // AL
  UINT8 Permission;  // AH: 1 = the tool may flash
  UINT16 InterfaceVersion;  // CX
  UINT8 AcPlug;
  UINT8 DcLife;
  UINT8 DcBound;
  UINT32 Help1;
  UINT32 Help2;
  UINT16 PlatformVendorId;
  BiosCheckStructure BiosCheck;
  UINT8 CommandFilterBlock[28];  // the first 28 bytes of the "$CMDFILT" block
  UINT8 SkipBvdtCheck;
  UINT8 CommandFilterPresent;
};
static_assert(sizeof(PlatformStatus) == 60);

struct PowerStatus {
  UINT8 AcPresent;
  UINT8 BatteryPresent;
  UINT8 DcBound;
  UINT8 DcLife;
};
static_assert(sizeof(PowerStatus) == 4);

// A (group, bit) is allowed when its group is below GroupCount and its bit
// is set.
struct CommandFilterTable {
  UINT32 GroupCount;
  UINT8 Mask[16];
};
static_assert(sizeof(CommandFilterTable) == 20);
#pragma pack(pop)

inline constexpr UINT32 PLATFORM_STATUS_ANSWER_SIZE = 1024;
inline constexpr UINT16 ZENTI_MINIMUM_INTERFACE_VERSION = 0x1504;
// The vendor IDs, each named once; what differs by vendor is in vendor_rules.h.
// VENDOR_ID_DEFAULT is also the host bridge's subsystem vendor before any read.
inline constexpr UINT16 VENDOR_ID_DEFAULT = 0x7A84;
inline constexpr UINT16 VENDOR_ID_OEM_Z = 0x7A51;
inline constexpr UINT16 VENDOR_ID_QUOR = 0x7A3D;
inline constexpr UINT16 VENDOR_ID_KELMIRA = 0x7A4E;
inline constexpr UINT16 VENDOR_ID_OEMV = 0x7A62;
inline constexpr UINT16 VENDOR_ID_EC_TRAILER = 0x7A73;

BOOLEAN Prepare10hInputStructure(ToolInformation *Info);
BOOLEAN Zenti_10h(const ToolInformation *Info, PlatformStatus *Status);
BOOLEAN Process10hOutputData(const UINT8 *Answer, UINT32 Length, PlatformStatus *Status);
BOOLEAN FindCommandFilterSignature(const UINT8 *Answer, UINT32 Length, UINT32 *Offset);
// Sends 10h and decides whether the platform may be flashed.
BOOLEAN FuncIsSupport();
// FuncIsSupport on the first call, its kept result afterwards.
BOOLEAN SMI_IsSupport();
VOID LogPlatformStatus(const PlatformStatus *Status);

BOOLEAN GetPowerStatus(PowerStatus *Out);
BOOLEAN GetCommandFilterTable(CommandFilterTable *Out);
BOOLEAN HasFlashPermission();
BOOLEAN IsCommandFilterPresent();
// The module record as the last support check left it.
const PlatformStatus *GetPlatformStatus();

// The host bridge's subsystem vendor ID (00:00.0, offset 2Ch) into
// PciSubsystemVendorId and, until the firmware has named its own, into
// PlatformVendorId.
BOOLEAN ReadSubsystemVendorId(UINT16 *VendorId);
BOOLEAN IsPlatformVendor(UINT16 VendorId);
BOOLEAN IsPciSubsystemVendor(UINT16 VendorId);
UINT16 GetPlatformVendorId();

// Back to the values the driver image holds at load (ResetLoadState), one
// per file of this module.
VOID ResetPlatformStatusAtLoad();
VOID ResetVendorIdentityAtLoad();
