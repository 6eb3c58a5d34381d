// Sections of what a flash writes and how it ends: [FlashComplete] to
// [UpdateDeviceFirmware].
#include "control/config/settings_sections.h"

namespace {

// [FlashComplete]: PauseWarning is left alone by mode 0.
constexpr IniKeyDesc kFlashCompleteKeys[] = {
    {.Key = "Action", INI_FIELD(IniFlashCompleteSettings, Action), .Kind = IniKeyKind::Decimal, .Default = 2,
     .Dump = u"Action=%d\r\n"},
    {.Key = "Pause", INI_FIELD(IniFlashCompleteSettings, Pause), .Kind = IniKeyKind::Boolean,
     .Dump = u"Pause=%d\r\n"},
    {.Key = "PauseWarning", INI_FIELD(IniFlashCompleteSettings, PauseWarning), .Kind = IniKeyKind::String,
     .Flags = INI_KEY_KEEP_ON_DEFAULTS, .Dump = u"PauseWarning=%a\r\n"},
};
// PauseWarning keeps its text through mode 0, but reading still rewrites it, and it becomes empty
// when the key is missing. Action defaults to 2 and Pause to 0.
static_assert(IsValidIniSection(kFlashCompleteKeys, IniKeyCountOf(kFlashCompleteKeys),
                                sizeof(IniFlashCompleteSettings)));

// [FlashSecureBIOSOverride]
constexpr IniKeyDesc kFlashSecureBiosOverrideKeys[] = {
    {.Key = "EnableFlashSecureBIOSOverride",
     INI_FIELD(IniFlashSecureBiosOverrideSettings, EnableFlashSecureBIOSOverride), .Kind = IniKeyKind::Boolean,
     .Dump = u"EnableFlashSecureBIOSOverride=%d\r\n"},
    {.Key = "Action", INI_FIELD(IniFlashSecureBiosOverrideSettings, Action), .Kind = IniKeyKind::Decimal,
     .Default = 1, .Dump = u"Action=%d\r\n"},
};
// Action defaults to 1 here, and the override flag to 0.
static_assert(IsValidIniSection(kFlashSecureBiosOverrideKeys, IniKeyCountOf(kFlashSecureBiosOverrideKeys),
                                sizeof(IniFlashSecureBiosOverrideSettings)));

// [ForceFlash]: the named flags are copied into the Type list (by region
// type) before the Type# keys are read; a Type# key can only add to them.
void CopyNamedFlagsToTypes(UINT8 Mode, VOID *Record, const IniSectionDesc &, const IniKeyDesc &) {
  // Defaults and dump do nothing here; in mode 0 the Type list gets its 0 defaults through its own
  // table entry.
  if (Mode != INI_MODE_READ) return;
  IniForceFlashSettings *Force = (IniForceFlashSettings *)Record;
  // Runs as key 9, right after the named keys have been read, so each of these Type entries takes
  // the newly read flag. Example: CPU_Microcode=1 sets Type[01h] to 1, which the dump shows as
  // "Type#01=1" even with no Type#01 key. These eight entries are overwritten on every read, while
  // the other Type entries keep what they held.
  Force->Type[0x00] = Force->BB_PEI;
  Force->Type[0x01] = Force->CPU_Microcode;
  Force->Type[0x02] = Force->Variable;
  Force->Type[0x03] = Force->DXE;
  Force->Type[0x04] = Force->EC;
  Force->Type[0x05] = Force->Logo;
  Force->Type[0x0F] = Force->Password;
  Force->Type[0x10] = Force->OEM_NVS;
}

// Always TRUE when reading and in mode 0, so ALP is still read and defaulted; in the dump, ALP is
// shown only when it is 1.
BOOLEAN IsAlpDumped(UINT8 Mode, const VOID *Record) {
  return Mode != INI_MODE_DUMP || ((const IniForceFlashSettings *)Record)->ALP == 1;
}

// Key order matters for reading: the named flags (indices 1 to 8) come before the copy (9), which
// comes before the Type# list (10). The dump order below refers to these indices.
constexpr IniKeyDesc kForceFlashKeys[] = {
    {.Key = "ALL", INI_FIELD(IniForceFlashSettings, ALL), .Kind = IniKeyKind::Boolean, .Flags = INI_KEY_RECORDED,
     .Dump = u"ALL=%d\r\n"},
    {.Key = "BB_PEI", INI_FIELD(IniForceFlashSettings, BB_PEI), .Kind = IniKeyKind::Boolean,
     .Dump = u"BB_PEI=%d\r\n"},
    {.Key = "CPU_Microcode", INI_FIELD(IniForceFlashSettings, CPU_Microcode), .Kind = IniKeyKind::Boolean,
     .Dump = u"CPU_Microcode=%d\r\n"},
    {.Key = "Variable", INI_FIELD(IniForceFlashSettings, Variable), .Kind = IniKeyKind::Boolean,
     .Dump = u"Variable=%d\r\n"},
    {.Key = "DXE", INI_FIELD(IniForceFlashSettings, DXE), .Kind = IniKeyKind::Boolean, .Dump = u"DXE=%d\r\n"},
    {.Key = "EC", INI_FIELD(IniForceFlashSettings, EC), .Kind = IniKeyKind::Boolean, .Dump = u"EC=%d\r\n"},
    {.Key = "Password", INI_FIELD(IniForceFlashSettings, Password), .Kind = IniKeyKind::Boolean,
     .Dump = u"Password=%d\r\n"},
    {.Key = "OEM_NVS", INI_FIELD(IniForceFlashSettings, OEM_NVS), .Kind = IniKeyKind::Boolean,
     .Dump = u"OEM_NVS=%d\r\n"},
    {.Key = "Logo", INI_FIELD(IniForceFlashSettings, Logo), .Kind = IniKeyKind::Boolean, .Dump = u"Logo=%d\r\n"},
    {.Kind = IniKeyKind::Custom, .Custom = CopyNamedFlagsToTypes},
    {.Key = "Type#%02X", INI_LIST(IniForceFlashSettings, Type), .Kind = IniKeyKind::SetOnlyBoolean,
     .Dump = u"%a=%d\r\n",
     .DumpComment = u";Type# support 00~FE (hex), the item of value is 0 doesn't log in this file\r\n"},
    {.Key = "ALP", INI_FIELD(IniForceFlashSettings, ALP), .Kind = IniKeyKind::Boolean, .Dump = u"ALP=%d\r\n",
     .Applies = IsAlpDumped},
    {.Key = "UseBvdtRomMap", INI_FIELD(IniForceFlashSettings, UseBvdtRomMap), .Kind = IniKeyKind::Boolean,
     .Dump = u"UseBvdtRomMap=%d\r\n"},
};
// The dump order leaves out index 9, the copy, which does nothing in dump mode. ALP is index 11
// and UseBvdtRomMap is 12. Only Type entries equal to 1 are dumped.
static_assert(IsValidIniSection(kForceFlashKeys, IniKeyCountOf(kForceFlashKeys), sizeof(IniForceFlashSettings)));
// ALP (when 1) right after the header; the Type list after Logo.
constexpr UINT8 kForceFlashDumpOrder[] = {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12};

// [Region]: read and dumped with EC last; every found key goes to the firmware.
constexpr IniKeyDesc kRegionKeys[] = {
    {.Key = "BIOS", INI_FIELD(IniRegionSettings, BIOS), .Kind = IniKeyKind::Boolean, .Flags = INI_KEY_RECORDED,
     .Dump = u"BIOS=%d\r\n"},
    {.Key = "GbE", INI_FIELD(IniRegionSettings, GbE), .Kind = IniKeyKind::Boolean, .Flags = INI_KEY_RECORDED,
     .Dump = u"GbE=%d\r\n"},
    {.Key = "ME", INI_FIELD(IniRegionSettings, ME), .Kind = IniKeyKind::Boolean, .Flags = INI_KEY_RECORDED,
     .Dump = u"ME=%d\r\n"},
    {.Key = "DESC", INI_FIELD(IniRegionSettings, DESC), .Kind = IniKeyKind::Boolean, .Flags = INI_KEY_RECORDED,
     .Dump = u"DESC=%d\r\n"},
    {.Key = "Platform_Data", INI_FIELD(IniRegionSettings, Platform_Data), .Kind = IniKeyKind::Boolean,
     .Flags = INI_KEY_RECORDED, .Dump = u"Platform_Data=%d\r\n"},
    {.Key = "EC", INI_FIELD(IniRegionSettings, EC), .Kind = IniKeyKind::Boolean, .Flags = INI_KEY_RECORDED,
     .Dump = u"EC=%d\r\n"},
};
// Every key here carries INI_KEY_RECORDED, so each key found also goes to the pass-to-firmware
// tables. All of them default to 0.
static_assert(IsValidIniSection(kRegionKeys, IniKeyCountOf(kRegionKeys), sizeof(IniRegionSettings)));

// [UpdateEC]: a missing MaskByte key sets 0, whatever the entry held.
constexpr IniKeyDesc kUpdateEcKeys[] = {
    {.Key = "Progress_Bar", INI_FIELD(IniUpdateEcSettings, Progress_Bar), .Kind = IniKeyKind::Boolean,
     .Default = 1, .Dump = u"Progress_Bar=%d\r\n"},
    {.Key = "Ignore_21h", INI_FIELD(IniUpdateEcSettings, Ignore_21h), .Kind = IniKeyKind::Boolean,
     .Dump = u"Ignore_21h=%d\r\n"},
    {.Key = "Action_20h", INI_FIELD(IniUpdateEcSettings, Action_20h), .Kind = IniKeyKind::Boolean,
     .Dump = u"Action_20h=%d\r\n"},
    {.Key = "EC_DockWarning", INI_FIELD(IniUpdateEcSettings, EC_DockWarning), .Kind = IniKeyKind::String,
     .DefaultText = "messagestringA04", .Dump = u"EC_DockWarning=%a\r\n"},
    {.Key = "EC_BlockSize", INI_FIELD(IniUpdateEcSettings, EC_BlockSize), .Kind = IniKeyKind::Decimal,
     .Default = 64, .Dump = u"EC_BlockSize=%d\r\n"},
    {.Key = "EnableECProtectMask", INI_FIELD(IniUpdateEcSettings, EnableECProtectMask), .Kind = IniKeyKind::Boolean,
     .Flags = INI_KEY_NOT_DUMPED},
    {.Key = "ProtectMaskBitCount", INI_FIELD(IniUpdateEcSettings, ProtectMaskBitCount), .Kind = IniKeyKind::Decimal,
     .Flags = INI_KEY_NOT_DUMPED},
    {.Key = "MaskByte%d", INI_LIST(IniUpdateEcSettings, MaskByte), .Kind = IniKeyKind::Hex,
     .Flags = INI_KEY_NOT_DUMPED | INI_KEY_TABLE_DEFAULT},
};
// MaskByte keys use INI_KEY_TABLE_DEFAULT with a Default of 0, so a missing key stores 0 rather
// than keeping the entry. Progress_Bar defaults to 1 and EC_BlockSize to 64.
static_assert(IsValidIniSection(kUpdateEcKeys, IniKeyCountOf(kUpdateEcKeys), sizeof(IniUpdateEcSettings)));
// Dumps Progress_Bar, Ignore_21h, Action_20h, EC_BlockSize and then EC_DockWarning. Indices 5 to
// 7, the protect-mask keys, are left out, which matches their INI_KEY_NOT_DUMPED flag.
constexpr UINT8 kUpdateEcDumpOrder[] = {0, 1, 2, 4, 3};

// [UpdateOEMME]
constexpr IniKeyDesc kUpdateOemMeKeys[] = {
    {.Key = "MEFileName", INI_FIELD(IniUpdateOemMeSettings, MEFileName), .Kind = IniKeyKind::String,
     .Dump = u"MEFileName=%a\r\n"},
    {.Key = "Command", INI_FIELD(IniUpdateOemMeSettings, Command), .Kind = IniKeyKind::String,
     .Dump = u"Command=%a\r\n"},
};
// Both texts start empty in mode 0 and are empty after reading when their key is missing.
static_assert(IsValidIniSection(kUpdateOemMeKeys, IniKeyCountOf(kUpdateOemMeKeys), sizeof(IniUpdateOemMeSettings)));

// [UpdateDeviceFirmware]
constexpr IniKeyDesc kUpdateDeviceFirmwareKeys[] = {
    {.Key = "VerifyErrorRetry", INI_FIELD(IniUpdateDeviceFirmwareSettings, VerifyErrorRetry),
     .Kind = IniKeyKind::Decimal, .Dump = u"VerifyErrorRetry=%d\r\n"},
};
// This VerifyErrorRetry is a field of its own record with a default of 0, separate from the key of
// the same name in [Others].
static_assert(IsValidIniSection(kUpdateDeviceFirmwareKeys, IniKeyCountOf(kUpdateDeviceFirmwareKeys),
                                sizeof(IniUpdateDeviceFirmwareSettings)));

}  // namespace

// Sections without a dump order dump their keys in table order.
constexpr IniSectionDesc FlashCompleteSection = {"FlashComplete", u"\r\n[FlashComplete]\r\n", kFlashCompleteKeys,
                                                 IniKeyCountOf(kFlashCompleteKeys), nullptr, 0,
                                                 sizeof(IniFlashCompleteSettings), 0, nullptr};
constexpr IniSectionDesc FlashSecureBiosOverrideSection = {
    "FlashSecureBIOSOverride", u"\r\n[FlashSecureBIOSOverride]\r\n", kFlashSecureBiosOverrideKeys,
    IniKeyCountOf(kFlashSecureBiosOverrideKeys), nullptr, 0, sizeof(IniFlashSecureBiosOverrideSettings), 0, nullptr};
// sizeof(kForceFlashDumpOrder) serves as the count because its entries are single bytes. The
// section has no flags and no dump condition.
constexpr IniSectionDesc ForceFlashSection = {"ForceFlash", u"\r\n[ForceFlash]\r\n", kForceFlashKeys,
                                              IniKeyCountOf(kForceFlashKeys), kForceFlashDumpOrder,
                                              sizeof(kForceFlashDumpOrder), sizeof(IniForceFlashSettings), 0,
                                              nullptr};
constexpr IniSectionDesc RegionSection = {"Region", u"\r\n[Region]\r\n", kRegionKeys, IniKeyCountOf(kRegionKeys),
                                          nullptr, 0, sizeof(IniRegionSettings), 0, nullptr};
constexpr IniSectionDesc UpdateEcSection = {"UpdateEC", u"\r\n[UpdateEC]\r\n", kUpdateEcKeys,
                                            IniKeyCountOf(kUpdateEcKeys), kUpdateEcDumpOrder,
                                            sizeof(kUpdateEcDumpOrder), sizeof(IniUpdateEcSettings), 0, nullptr};
constexpr IniSectionDesc UpdateOemMeSection = {"UpdateOEMME", u"\r\n[UpdateOEMME]\r\n", kUpdateOemMeKeys,
                                               IniKeyCountOf(kUpdateOemMeKeys), nullptr, 0,
                                               sizeof(IniUpdateOemMeSettings), 0, nullptr};
constexpr IniSectionDesc UpdateDeviceFirmwareSection = {
    "UpdateDeviceFirmware", u"\r\n[UpdateDeviceFirmware]\r\n", kUpdateDeviceFirmwareKeys,
    IniKeyCountOf(kUpdateDeviceFirmwareKeys), nullptr, 0, sizeof(IniUpdateDeviceFirmwareSettings), 0, nullptr};

// Each handler only forwards to the engine with its own section description.
void IniSectionFlashComplete(UINT8 Mode, IniFlashCompleteSettings *Record) {
  RunIniSection(FlashCompleteSection, Mode, Record);
}
void IniSectionFlashSecureBiosOverride(UINT8 Mode, IniFlashSecureBiosOverrideSettings *Record) {
  RunIniSection(FlashSecureBiosOverrideSection, Mode, Record);
}
void IniForceFlash(UINT8 Mode, IniForceFlashSettings *Record) { RunIniSection(ForceFlashSection, Mode, Record); }
void IniRegion(UINT8 Mode, IniRegionSettings *Record) { RunIniSection(RegionSection, Mode, Record); }
void IniUpdateEc(UINT8 Mode, IniUpdateEcSettings *Record) { RunIniSection(UpdateEcSection, Mode, Record); }
void IniUpdateOemMe(UINT8 Mode, IniUpdateOemMeSettings *Record) { RunIniSection(UpdateOemMeSection, Mode, Record); }
void IniUpdateDeviceFirmware(UINT8 Mode, IniUpdateDeviceFirmwareSettings *Record) {
  RunIniSection(UpdateDeviceFirmwareSection, Mode, Record);
}
