// Sections of logging, common flash, MULTI_FD, the UI, power and the
// platform checks: [Log_file] to [BIOSVersionFormat].
#include "control/config/settings_sections.h"

namespace {

// [Log_file]
constexpr IniKeyDesc kLogFileKeys[] = {
    {.Key = "Flag", INI_FIELD(IniLogFileSettings, Flag), .Kind = IniKeyKind::Boolean, .Dump = u"Flag=%d\r\n"},
    {.Key = "FileName", INI_FIELD(IniLogFileSettings, FileName), .Kind = IniKeyKind::String,
     .DefaultText = "KESTRO.Log", .Dump = u"FileName=%a\r\n"},
    {.Key = "Level", INI_FIELD(IniLogFileSettings, Level), .Kind = IniKeyKind::Decimal, .Limit = 4,
     .Dump = u"Level=%d\r\n"},
    {.Key = "LogOnScreen", INI_FIELD(IniLogFileSettings, LogOnScreen), .Kind = IniKeyKind::Boolean,
     .Dump = u"LogOnScreen=%d\r\n"},
};
// The build stops if IsValidIniSection returns false for this key table, its key count and the
// size of IniLogFileSettings, so any change to the table or to the record has to keep that check
// true. Level is a Decimal capped by Limit 4, and FileName falls back to its DefaultText.
static_assert(IsValidIniSection(kLogFileKeys, IniKeyCountOf(kLogFileKeys), sizeof(IniLogFileSettings)));

// [CommonFlash]: mode 0 clears the record, then these texts are the defaults.
constexpr const CHAR8 *kCommonFlashMessages[INI_COMMON_FLASH_MESSAGES] = {
    "No error!",
    "AC detect error!",
    "DC detect error!",
    "DC gas gauge under xx%!",
    "BIOS version compare error!",
    "Model name compare error!",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Not support this version of Flash Common Interface!",
    "Show BIOS version string length more than xx bytes.",
    "Show model name string length more than xx bytes.",
    nullptr,
};

// The ErrorMsg key name is a pattern with a %02X slot, and its defaults come from
// kCommonFlashMessages by position. With 20 initializers, positions 6 to 15 and 19 are nullptr, as
// is any position past 19 if INI_COMMON_FLASH_MESSAGES is larger. EnableCommonFlash uses kind
// SectionPresent rather than Boolean.
constexpr IniKeyDesc kCommonFlashKeys[] = {
    {.Key = "EnableCommonFlash", INI_FIELD(IniCommonFlashSettings, EnableCommonFlash),
     .Kind = IniKeyKind::SectionPresent, .Dump = u"EnableCommonFlash=%d\r\n"},
    {.Key = "SwitchString", INI_FIELD(IniCommonFlashSettings, SwitchString), .Kind = IniKeyKind::String,
     .Dump = u"SwitchString=%a\r\n"},
    {.Key = "ErrorMsg%02X", INI_LIST(IniCommonFlashSettings, ErrorMsg), .Kind = IniKeyKind::String,
     .DefaultTexts = kCommonFlashMessages, .Dump = u"%a=%a\r\n"},
};
static_assert(IsValidIniSection(kCommonFlashKeys, IniKeyCountOf(kCommonFlashKeys),
                                sizeof(IniCommonFlashSettings)));

// This is the gate callback of CommonFlashSection. The mode argument is ignored, and the answer is
// TRUE exactly when EnableCommonFlash is nonzero, so it depends only on what the SectionPresent
// key stored in the record.
BOOLEAN IsCommonFlashEnabled(UINT8, const VOID *Record) {
  return ((const IniCommonFlashSettings *)Record)->EnableCommonFlash != 0;
}

// [MULTI_FD]: the entries are left alone by mode 0.
constexpr IniKeyDesc kMultiFdKeys[] = {
    {.Key = "Flag", INI_FIELD(IniMultiFdSettings, Flag), .Kind = IniKeyKind::Boolean, .Dump = u"Flag=%d\r\n"},
    {.Key = "FD#%02d", INI_LIST(IniMultiFdSettings, FD), .Kind = IniKeyKind::String,
     .Flags = INI_KEY_KEEP_ON_DEFAULTS, .Dump = u"%a=%a\r\n",
     .DumpComment = u";FD# support 00~99 (dec), empty string doesn't log in this file\r\n"},
};
// Only the FD list carries INI_KEY_KEEP_ON_DEFAULTS and Flag does not, so this is a per-key flag,
// unlike the section-wide INI_SECTION_CLEAR_ON_DEFAULTS on CommonFlashSection.
static_assert(IsValidIniSection(kMultiFdKeys, IniKeyCountOf(kMultiFdKeys), sizeof(IniMultiFdSettings)));

// [UI]
constexpr IniKeyDesc kUiKeys[] = {
    {.Key = "Elapse", INI_FIELD(IniUiSettings, Elapse), .Kind = IniKeyKind::Boolean, .Dump = u"Elapse=%d\r\n"},
    {.Key = "PassUpdateProgressToBios", INI_FIELD(IniUiSettings, PassUpdateProgressToBios),
     .Kind = IniKeyKind::Boolean, .Dump = u"PassUpdateProgressToBios=%d\r\n"},
    {.Key = "ShowEcUpdateProgress", INI_FIELD(IniUiSettings, ShowEcUpdateProgress), .Kind = IniKeyKind::Boolean,
     .Default = 1, .Dump = u"ShowEcUpdateProgress=%d\r\n"},
    {.Key = "ExtEcUpdateErrorMessage", INI_FIELD(IniUiSettings, ExtEcUpdateErrorMessage),
     .Kind = IniKeyKind::String, .Dump = u"ExtEcUpdateErrorMessage=%a\r\n"},
    {.Key = "HookPointErrorMessage%02X", INI_LIST(IniUiSettings, HookPointErrorMessage),
     .Kind = IniKeyKind::String, .Flags = INI_KEY_STRIP_QUOTES, .Dump = u"%a=%a\r\n"},
};
// Only the HookPointErrorMessage list carries INI_KEY_STRIP_QUOTES, and ShowEcUpdateProgress is
// the one key here with Default 1. GetExtEcUpdateErrorMessage and GetHookPointErrorMessage read
// ExtEcUpdateErrorMessage and HookPointErrorMessage back from IniSettings.UI.
static_assert(IsValidIniSection(kUiKeys, IniKeyCountOf(kUiKeys), sizeof(IniUiSettings)));

// [AC_Adapter]: BatteryBound is read only when BatteryCheck (as just read) is 1.
BOOLEAN IsBatteryBoundRead(UINT8 Mode, const VOID *Record) {
  // Any mode other than INI_MODE_READ gets TRUE, so this callback never holds BatteryBound back
  // outside reading. In read mode only the exact value 1 passes: BatteryCheck 1 lets BatteryBound
  // be read, while 0 or 2 skip it.
  return Mode != INI_MODE_READ || ((const IniAcAdapterSettings *)Record)->BatteryCheck == 1;
}

// IsBatteryBoundRead tests BatteryCheck in the same record, so BatteryCheck has to stay ahead of
// BatteryBound in this table for that test to see the value read in the same pass. Flag defaults
// to 1 and BatteryBound to 0xFF.
constexpr IniKeyDesc kAcAdapterKeys[] = {
    {.Key = "Flag", INI_FIELD(IniAcAdapterSettings, Flag), .Kind = IniKeyKind::Boolean, .Default = 1,
     .Dump = u"Flag=%d\r\n"},
    {.Key = "BatteryCheck", INI_FIELD(IniAcAdapterSettings, BatteryCheck), .Kind = IniKeyKind::Boolean,
     .Dump = u"BatteryCheck=%d\r\n"},
    {.Key = "BatteryBound", INI_FIELD(IniAcAdapterSettings, BatteryBound), .Kind = IniKeyKind::Decimal,
     .Default = 0xFF, .Dump = u"BatteryBound=%d\r\n", .Applies = IsBatteryBoundRead},
    {.Key = "LauncherAcWarning", INI_FIELD(IniAcAdapterSettings, LauncherAcWarning), .Kind = IniKeyKind::String,
     .DefaultText = "messagestringA02", .Dump = u"LauncherAcWarning=%a\r\n"},
    {.Key = "SecurityAcWarning", INI_FIELD(IniAcAdapterSettings, SecurityAcWarning), .Kind = IniKeyKind::String,
     .DefaultText = "messagestringA02", .Dump = u"SecurityAcWarning=%a\r\n"},
};
static_assert(IsValidIniSection(kAcAdapterKeys, IniKeyCountOf(kAcAdapterKeys), sizeof(IniAcAdapterSettings)));

// [Platform_Check]
constexpr IniKeyDesc kPlatformCheckKeys[] = {
    {.Key = "Flag", INI_FIELD(IniPlatformCheckSettings, Flag), .Kind = IniKeyKind::Decimal, .Default = 3,
     .Dump = u"Flag=%d\r\n"},
    {.Key = "NotTargetPlatformErrorMessage", INI_FIELD(IniPlatformCheckSettings, NotTargetPlatformErrorMessage),
     .Kind = IniKeyKind::String, .Dump = u"NotTargetPlatformErrorMessage=\"%a\"\r\n"},
    {.Key = "PlatformName%d", INI_LIST(IniPlatformCheckSettings, PlatformName), .FirstIndex = 1,
     .Kind = IniKeyKind::String, .Dump = u"%a=%a\r\n",
     .DumpComment = u";PlatformName support 0~20, empty string doesn't log in this file\r\n"},
};
// PlatformName keys use a %d slot and start at index 1 (FirstIndex). Flag defaults to 3 and is
// read back by GetPlatformCheckFlag, cut to UINT8. The error message is dumped between double
// quotes, unlike the list entries.
static_assert(IsValidIniSection(kPlatformCheckKeys, IniKeyCountOf(kPlatformCheckKeys),
                                sizeof(IniPlatformCheckSettings)));

// [PlatformVersion]
constexpr IniKeyDesc kPlatformVersionKeys[] = {
    {.Key = "Flag", INI_FIELD(IniPlatformVersionSettings, Flag), .Kind = IniKeyKind::Decimal,
     .Dump = u"Flag=%d\r\n"},
    {.Key = "Version%d", INI_LIST(IniPlatformVersionSettings, Version), .FirstIndex = 1,
     .Kind = IniKeyKind::String, .Dump = u"%a=%a\r\n",
     .DumpComment = u";Version support 0~20, empty string doesn't log in this file\r\n"},
};
// Version keys follow the PlatformName pattern of [Platform_Check], with a %d slot, FirstIndex 1
// and a plain dump format. Flag here sets no .Default, unlike the 3 used there.
static_assert(IsValidIniSection(kPlatformVersionKeys, IniKeyCountOf(kPlatformVersionKeys),
                                sizeof(IniPlatformVersionSettings)));

// [Bios_Version_Check]: CheckByBios is dumped only while Flag, signed, is below 3.
BOOLEAN IsCheckByBiosDumped(UINT8 Mode, const VOID *Record) {
  // Outside dump mode this returns TRUE, so reading and defaults are not limited. The cast makes
  // the test signed: Flag 2, the default, dumps CheckByBios, and 3 or more does not. A stored
  // value that becomes negative as INT32 still counts as below 3.
  return Mode != INI_MODE_DUMP || (INT32)((const IniBiosVersionCheckSettings *)Record)->Flag < 3;
}

// IsCheckByBiosDumped reads Flag, the first key here, from the record. All three message texts are
// dumped wrapped in double quotes, and only CheckByBiosErrorMessage carries INI_KEY_STRIP_QUOTES.
constexpr IniKeyDesc kBiosVersionCheckKeys[] = {
    {.Key = "Flag", INI_FIELD(IniBiosVersionCheckSettings, Flag), .Kind = IniKeyKind::Decimal, .Default = 2,
     .Dump = u"Flag=%d\r\n"},
    {.Key = "SameVersionErrorMessage", INI_FIELD(IniBiosVersionCheckSettings, SameVersionErrorMessage),
     .Kind = IniKeyKind::String, .Dump = u"SameVersionErrorMessage=\"%a\"\r\n"},
    {.Key = "OlderVersionErrorMessage", INI_FIELD(IniBiosVersionCheckSettings, OlderVersionErrorMessage),
     .Kind = IniKeyKind::String, .Dump = u"OlderVersionErrorMessage=\"%a\"\r\n"},
    {.Key = "CheckByBios", INI_FIELD(IniBiosVersionCheckSettings, CheckByBios), .Kind = IniKeyKind::Boolean,
     .Dump = u"CheckByBios=%d\r\n", .Applies = IsCheckByBiosDumped},
    {.Key = "CheckByBiosErrorMessage", INI_FIELD(IniBiosVersionCheckSettings, CheckByBiosErrorMessage),
     .Kind = IniKeyKind::String, .Flags = INI_KEY_STRIP_QUOTES, .Dump = u"CheckByBiosErrorMessage=\"%a\"\r\n"},
};
static_assert(IsValidIniSection(kBiosVersionCheckKeys, IniKeyCountOf(kBiosVersionCheckKeys),
                                sizeof(IniBiosVersionCheckSettings)));

// [BIOSVersionFormat]
constexpr IniKeyDesc kBiosVersionFormatKeys[] = {
    {.Key = "BIOSVFEnable", INI_FIELD(IniBiosVersionFormatSettings, BIOSVFEnable), .Kind = IniKeyKind::Boolean,
     .Dump = u"BIOSVFEnable=%d\r\n"},
    {.Key = "VersionFormat", INI_FIELD(IniBiosVersionFormatSettings, VersionFormat), .Kind = IniKeyKind::String,
     .Dump = u"VersionFormat=%a\r\n"},
};
static_assert(IsValidIniSection(kBiosVersionFormatKeys, IniKeyCountOf(kBiosVersionFormatKeys),
                                sizeof(IniBiosVersionFormatSettings)));

}  // namespace

// Section descriptors are positional: name, dump header, key table, key count, two fields left as
// nullptr and 0 here, record size, section flags and gate callback. This one has no flags and no
// gate, and its header opens with a line break.
constexpr IniSectionDesc LogFileSection = {"Log_file", u"\r\n[Log_file]\r\n", kLogFileKeys,
                                           IniKeyCountOf(kLogFileKeys), nullptr, 0, sizeof(IniLogFileSettings),
                                           0, nullptr};
// Dumped without a leading line break, and only when the section was there.
constexpr IniSectionDesc CommonFlashSection = {"CommonFlash", u"[CommonFlash]\r\n", kCommonFlashKeys,
                                               IniKeyCountOf(kCommonFlashKeys), nullptr, 0,
                                               sizeof(IniCommonFlashSettings), INI_SECTION_CLEAR_ON_DEFAULTS,
                                               IsCommonFlashEnabled};
// ProcessIniSections skips this section in read mode unless LoadIniConfig was last given a nonzero
// ReadMultiFdSection; defaults and dump always run it.
constexpr IniSectionDesc MultiFdSection = {"MULTI_FD", u"\r\n[MULTI_FD]\r\n", kMultiFdKeys,
                                           IniKeyCountOf(kMultiFdKeys), nullptr, 0, sizeof(IniMultiFdSettings),
                                           0, nullptr};
// GetExtEcUpdateErrorMessage copies ExtEcUpdateErrorMessage from this record when Code is 0 or no
// numbered key is found. GetHookPointErrorMessage indexes HookPointErrorMessage with N up to 0xFE.
constexpr IniSectionDesc UiSection = {"UI", u"\r\n[UI]\r\n", kUiKeys, IniKeyCountOf(kUiKeys), nullptr, 0,
                                      sizeof(IniUiSettings), 0, nullptr};
constexpr IniSectionDesc AcAdapterSection = {"AC_Adapter", u"\r\n[AC_Adapter]\r\n", kAcAdapterKeys,
                                             IniKeyCountOf(kAcAdapterKeys), nullptr, 0,
                                             sizeof(IniAcAdapterSettings), 0, nullptr};
constexpr IniSectionDesc PlatformCheckSection = {"Platform_Check", u"\r\n[Platform_Check]\r\n", kPlatformCheckKeys,
                                                 IniKeyCountOf(kPlatformCheckKeys), nullptr, 0,
                                                 sizeof(IniPlatformCheckSettings), 0, nullptr};
constexpr IniSectionDesc PlatformVersionSection = {"PlatformVersion", u"\r\n[PlatformVersion]\r\n",
                                                   kPlatformVersionKeys, IniKeyCountOf(kPlatformVersionKeys),
                                                   nullptr, 0, sizeof(IniPlatformVersionSettings), 0, nullptr};
constexpr IniSectionDesc BiosVersionCheckSection = {"Bios_Version_Check", u"\r\n[Bios_Version_Check]\r\n",
                                                    kBiosVersionCheckKeys, IniKeyCountOf(kBiosVersionCheckKeys),
                                                    nullptr, 0, sizeof(IniBiosVersionCheckSettings), 0, nullptr};
constexpr IniSectionDesc BiosVersionFormatSection = {"BIOSVersionFormat", u"\r\n[BIOSVersionFormat]\r\n",
                                                     kBiosVersionFormatKeys, IniKeyCountOf(kBiosVersionFormatKeys),
                                                     nullptr, 0, sizeof(IniBiosVersionFormatSettings), 0, nullptr};

// Each wrapper hands its fixed descriptor, the caller's Mode and the record to RunIniSection. The
// walker passes the matching member of IniSettings. settings_stubs.cpp defines these same names
// with empty bodies, so a build links one file or the other.
void IniLogFile(UINT8 Mode, IniLogFileSettings *Record) { RunIniSection(LogFileSection, Mode, Record); }
void IniCommonFlash(UINT8 Mode, IniCommonFlashSettings *Record) { RunIniSection(CommonFlashSection, Mode, Record); }
void IniMultiFd(UINT8 Mode, IniMultiFdSettings *Record) { RunIniSection(MultiFdSection, Mode, Record); }
void IniUi(UINT8 Mode, IniUiSettings *Record) { RunIniSection(UiSection, Mode, Record); }
void IniAcAdapter(UINT8 Mode, IniAcAdapterSettings *Record) { RunIniSection(AcAdapterSection, Mode, Record); }
void IniPlatformCheck(UINT8 Mode, IniPlatformCheckSettings *Record) {
  RunIniSection(PlatformCheckSection, Mode, Record);
}
void IniPlatformVersion(UINT8 Mode, IniPlatformVersionSettings *Record) {
  RunIniSection(PlatformVersionSection, Mode, Record);
}
void IniBiosVersionCheck(UINT8 Mode, IniBiosVersionCheckSettings *Record) {
  RunIniSection(BiosVersionCheckSection, Mode, Record);
}
void IniBiosVersionFormat(UINT8 Mode, IniBiosVersionFormatSettings *Record) {
  RunIniSection(BiosVersionFormatSection, Mode, Record);
}
