// Sections of return codes, other switches, secure update, wake-up and what
// is passed to the firmware: [ReturnErrorCode] to [ParamForBiosReference].
#include "control/config/platform_ini.h"
#include "control/config/settings_sections.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "uefi/print.h"

namespace {

// Builds a single-entry Decimal key whose key name and dump label both come from the member name
// by stringizing, so the two cannot drift apart. The dump line is "Member=%d\r\n", and Value is
// the number mode 0 stores. A key whose dump label differs from its key name, like AutoWakeup's
// "interval", has to be written out in full.
#define INI_DECIMAL_KEY(Type, Member, Value) \
  {.Key = #Member, INI_FIELD(Type, Member), .Kind = IniKeyKind::Decimal, .Default = Value, .Dump = u"" #Member "=%d\r\n"}

// [ReturnErrorCode]
constexpr IniKeyDesc kReturnErrorCodeKeys[] = {
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, FileNotFound, 3),
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, ErrorBeforeFlash, 4),
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, BatteryNotConnect, 4),
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, BatteryCapacityNotEnough, 4),
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, WriteROMFail, 5),
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, WriteECFail, 6),
    INI_DECIMAL_KEY(IniReturnErrorCodeSettings, WriteExtraDataFail, 7),
};
// Fails the build when any key of the section has a width other than 1 or 4, has no key name, or
// has a field reaching past the end of the record, so a member changed to another width is caught
// here.
static_assert(IsValidIniSection(kReturnErrorCodeKeys, IniKeyCountOf(kReturnErrorCodeKeys),
                                sizeof(IniReturnErrorCodeSettings)));

// [ReturnCodeDefinition]
constexpr IniKeyDesc kReturnCodeDefinitionKeys[] = {
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_SUCCESSFUL, 0),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_MODEL_CHECK_FAIL, 259),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_USER_CONFIRM_CANCEL, 1602),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_AC_NOT_CONNECT, 1602),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_LOAD_DRIVER_FAIL, 259),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_NEED_REBOOT, 3010),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_USER_EXIT, 1602),
    INI_DECIMAL_KEY(IniReturnCodeDefinitionSettings, RETURN_SAME_VERSION_CHECK, 1602),
};
// Several codes share a default (259, 1602). Nothing here requires the numbers to be distinct, and
// each code can still be set on its own in the text.
static_assert(IsValidIniSection(kReturnCodeDefinitionKeys, IniKeyCountOf(kReturnCodeDefinitionKeys),
                                sizeof(IniReturnCodeDefinitionSettings)));

// [Others]
constexpr IniKeyDesc kOthersKeys[] = {
    {.Key = "DisableCompare", INI_FIELD(IniOthersSettings, DisableCompare), .Kind = IniKeyKind::Boolean,
     .Dump = u"DisableCompare=%d\r\n"},
    {.Key = "DisableVerify", INI_FIELD(IniOthersSettings, DisableVerify), .Kind = IniKeyKind::Boolean,
     .Dump = u"DisableVerify=%d\r\n"},
    INI_DECIMAL_KEY(IniOthersSettings, VerifyErrorRetry, 3),
    INI_DECIMAL_KEY(IniOthersSettings, SMIErrorRetryDelay, 100),
    INI_DECIMAL_KEY(IniOthersSettings, SMIErrorRetry, 5),
    {.Key = "DisableSecureCapsuleFlash", INI_FIELD(IniOthersSettings, DisableSecureCapsuleFlash),
     .Kind = IniKeyKind::Boolean, .Dump = u"DisableSecureCapsuleFlash=%d\r\n"},
    {.Key = "EnableProtectionRegionMovement", INI_FIELD(IniOthersSettings, EnableProtectionRegionMovement),
     .Kind = IniKeyKind::Boolean, .Dump = u"EnableProtectionRegionMovement=%d\r\n"},
    {.Key = "EnablePrivateRegionMovement", INI_FIELD(IniOthersSettings, EnablePrivateRegionMovement),
     .Kind = IniKeyKind::Boolean, .Dump = u"EnablePrivateRegionMovement=%d\r\n"},
};
// In dump mode the engine walks only the entries of the dump order, so the order below names all
// eight keys of kOthersKeys by index (5 is DisableSecureCapsuleFlash). A key added to the table
// but not to the order would be read but never dumped. The Boolean keys without a .Default get 0
// in mode 0.
static_assert(IsValidIniSection(kOthersKeys, IniKeyCountOf(kOthersKeys), sizeof(IniOthersSettings)));
// DisableSecureCapsuleFlash is dumped last.
constexpr UINT8 kOthersDumpOrder[] = {0, 1, 2, 3, 4, 6, 7, 5};

// [FactoryCopy]
constexpr IniKeyDesc kFactoryCopyKeys[] = {
    {.Key = "Restore", INI_FIELD(IniFactoryCopySettings, Restore), .Kind = IniKeyKind::Boolean,
     .Dump = u"Restore=%d\r\n"},
};
// The single Boolean key is 0 after mode 0 and keeps that value when the key is missing on
// reading.
static_assert(IsValidIniSection(kFactoryCopyKeys, IniKeyCountOf(kFactoryCopyKeys), sizeof(IniFactoryCopySettings)));

// [SecurityFlashFactoryUpdate]
constexpr IniKeyDesc kSecurityFlashFactoryUpdateKeys[] = {
    {.Key = "UpdateNvStorage", INI_FIELD(IniSecurityFlashFactoryUpdateSettings, UpdateNvStorage),
     .Kind = IniKeyKind::Boolean, .Dump = u"UpdateNvStorage=%d\r\n"},
    {.Key = "UpdateFactoryCopy", INI_FIELD(IniSecurityFlashFactoryUpdateSettings, UpdateFactoryCopy),
     .Kind = IniKeyKind::Boolean, .Dump = u"UpdateFactoryCopy=%d\r\n"},
};
// Both flags default to 0 and are dumped in table order.
static_assert(IsValidIniSection(kSecurityFlashFactoryUpdateKeys, IniKeyCountOf(kSecurityFlashFactoryUpdateKeys),
                                sizeof(IniSecurityFlashFactoryUpdateSettings)));

// [EngineeringErrorDisable]: never dumped.
constexpr IniKeyDesc kEngineeringErrorDisableKeys[] = {
    {.Key = "SkipSecureBootProtectionCheck",
     INI_FIELD(IniEngineeringErrorDisableSettings, SkipSecureBootProtectionCheck), .Kind = IniKeyKind::Boolean,
     .Flags = INI_KEY_NOT_DUMPED},
};
// The key has no dump line, which works only because INI_KEY_NOT_DUMPED makes the engine skip it
// before the line is used. The section's header below is also null, so dump mode stops before any
// key. Mode 0 and reading still run.
static_assert(IsValidIniSection(kEngineeringErrorDisableKeys, IniKeyCountOf(kEngineeringErrorDisableKeys),
                                sizeof(IniEngineeringErrorDisableSettings)));

// Value of a list key (DeviceOrder) while its tokens are taken, and the
// dump line of a list.
CHAR8 ListValue[INI_VALUE_BUFFER_SIZE];
// Both buffers are file-level and shared by the two list handlers. The line is sized for
// INI_ERASE_DATA_TYPES entries of four characters (", XX") plus 64 for the name, "=" and the line
// end. ResetSettingsListsAtLoad zeroes both.
CHAR16 ListLine[INI_ERASE_DATA_TYPES * 4 + 64];

// "Name=" and the entries before the first End, the first with First and the
// rest with Next, as one log line.
void DumpByteList(const CHAR16 *Name, const UINT8 *List, UINT32 Count, UINT8 End, const CHAR16 *First,
                  const CHAR16 *Next) {
  // UnicodeSPrint takes the buffer size in bytes but returns the characters written, so Length
  // counts CHAR16s and the room left is the total less Length * sizeof(CHAR16). Example:
  // "DeviceOrder=" leaves Length at 12, and the next write starts 24 bytes in.
  UINTN Length = UnicodeSPrint(ListLine, sizeof(ListLine), u"%s=", Name);
  // Stops at the first End value or after Count entries, whichever comes first. Example: the
  // default order {1,2,3,4,5,0,...} with End 0 gives "DeviceOrder=1, 2, 3, 4, 5", and an erase
  // list of all FFh gives just "EraseDataType=".
  for (UINT32 i = 0; i < Count && List[i] != End; ++i)
    Length += UnicodeSPrint(ListLine + Length, sizeof(ListLine) - Length * sizeof(CHAR16), i == 0 ? First : Next,
                            List[i]);
  // The line end is added even when no entry was printed.
  UnicodeSPrint(ListLine + Length, sizeof(ListLine) - Length * sizeof(CHAR16), u"\r\n");
  // The built line is passed as the argument to "%s", not as the format, so a '%' inside it is
  // printed as is.
  LogMessage(LogLevelDetail, u"%s", ListLine);
}

// [SecureUpdate] DeviceOrder: comma-separated volume kinds; a token that
// names none of them keeps the entry at its place.
constexpr const CHAR8 *kDeviceKinds[] = {"eMMC", "NVMe", "SATA", "ATAPI", "USB"};  // kinds 1 .. 5
// Each kind number is its index in kDeviceKinds plus one, and the 0 entries end the list for the
// dump.
constexpr UINT8 kDefaultDeviceOrder[INI_DEVICE_ORDER_ENTRIES] = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0};

// The engine calls this in every mode, as the section's Custom key, and any mode other than
// defaults and dump is handled as reading.
void DeviceOrderKey(UINT8 Mode, VOID *Record, const IniSectionDesc &Section, const IniKeyDesc &) {
  UINT8 *Order = ((IniSecureUpdateSettings *)Record)->DeviceOrder;
  if (Mode == INI_MODE_DEFAULTS) {
    // Copies all INI_DEVICE_ORDER_ENTRIES bytes, so the trailing zeros are restored too.
    CopyBuffer(Order, kDefaultDeviceOrder, sizeof(kDefaultDeviceOrder));
    return;
  }
  if (Mode == INI_MODE_DUMP) {
    // Entries are printed in decimal up to the first 0.
    DumpByteList(u"DeviceOrder", Order, INI_DEVICE_ORDER_ENTRIES, 0, u"%d", u", %d");
    return;
  }
  // A missing key returns here and leaves the whole order as it was. The 0 passed for Recorded
  // keeps DeviceOrder out of the pass-to-firmware tables.
  if (!GetIniString(Section.Name, "DeviceOrder", ListValue, sizeof(ListValue), 0)) return;
  // Offset into ListValue, carried from one GetNextAsciiToken call to the next.
  UINT16 Cursor = 0;
  CHAR8 Token[64];
  // Token i fills entry i, so at most INI_DEVICE_ORDER_ENTRIES tokens are used and any further
  // ones are ignored. When the tokens run out, the break leaves the remaining entries unchanged
  // rather than zeroed. Example: "NVMe, usb" over the default gives {2, 5, 3, 4, 5, 0, ...}, and a
  // kind named twice is stored twice.
  for (UINT32 i = 0; i < INI_DEVICE_ORDER_ENTRIES; ++i) {
    // Cleared for each token so nothing of a longer previous token remains past its end.
    ZeroBuffer(Token, sizeof(Token));
    if (!GetNextAsciiToken(ListValue, ',', &Cursor, Token, sizeof(Token))) break;
    // Removes blanks and quotes around the token, so ' "SATA" ' matches the SATA kind.
    TrimBlanksAndQuotes(Token);
    for (UINT32 Kind = 0; Kind < ARRAY_SIZE(kDeviceKinds); ++Kind) {
      // Case is ignored, so "nvme" and "NVMe" both give kind 2.
      if (CompareAsciiStringN(COMPARE_IGNORE_CASE, Token, kDeviceKinds[Kind], -1)) {
        Order[i] = (UINT8)(Kind + 1);
        break;
      }
    }
  }
}

// The Custom entry carries no key name or field, since the section check only needs its handler to
// be set. It runs after viaESP and the wait time in every mode.
constexpr IniKeyDesc kSecureUpdateKeys[] = {
    {.Key = "viaESP", INI_FIELD(IniSecureUpdateSettings, viaESP), .Kind = IniKeyKind::Boolean,
     .Dump = u"viaESP=%d\r\n"},
    INI_DECIMAL_KEY(IniSecureUpdateSettings, ViaESPCopyFileWaitingTime, 0),
    {.Kind = IniKeyKind::Custom, .Custom = DeviceOrderKey},
};
#undef INI_DECIMAL_KEY
// The check passes the Custom entry without looking at any width, so the size of DeviceOrder is
// not checked here.
static_assert(IsValidIniSection(kSecureUpdateKeys, IniKeyCountOf(kSecureUpdateKeys),
                                sizeof(IniSecureUpdateSettings)));

// [AutoWakeup]: key "interval", dumped as "Interval".
constexpr IniKeyDesc kAutoWakeupKeys[] = {
    {.Key = "Flag", INI_FIELD(IniAutoWakeupSettings, Flag), .Kind = IniKeyKind::Boolean, .Dump = u"Flag=%d\r\n"},
    {.Key = "interval", INI_FIELD(IniAutoWakeupSettings, interval), .Kind = IniKeyKind::Decimal, .Default = 120,
     .Dump = u"Interval=%d\r\n"},
};
// Written out rather than with INI_DECIMAL_KEY because the key is looked up as "interval" but
// dumped as "Interval". The interval defaults to 120 and Flag to 0.
static_assert(IsValidIniSection(kAutoWakeupKeys, IniKeyCountOf(kAutoWakeupKeys), sizeof(IniAutoWakeupSettings)));

// [PassToBios]
constexpr IniKeyDesc kPassToBiosKeys[] = {
    {.Key = "ClearTXE", INI_FIELD(IniPassToBiosSettings, ClearTXE), .Kind = IniKeyKind::Boolean,
     .Flags = INI_KEY_RECORDED, .Dump = u"ClearTXE=%d\r\n"},
};
// ClearTXE carries INI_KEY_RECORDED, so a value found for it also goes to the pass-to-firmware
// tables.
static_assert(IsValidIniSection(kPassToBiosKeys, IniKeyCountOf(kPassToBiosKeys), sizeof(IniPassToBiosSettings)));

// [PreFlash] EraseDataType: a list ended by FFh of which only the first
// entry is ever read (recorded for the firmware).
void EraseDataTypeKey(UINT8 Mode, VOID *Record, const IniSectionDesc &Section, const IniKeyDesc &) {
  UINT8 *Types = ((IniPreFlashSettings *)Record)->EraseDataType;
  // Mode 0 fills all entries with FFh, which the dump treats as an empty list. Reading looks only
  // at entry 0, with its current value as fallback and 1 to record it; the cast keeps the low
  // byte, so 1234h would be stored as 34h. Any other mode dumps up to the first FFh in two-digit
  // hex: EraseDataType=3 dumps as "EraseDataType=03".
  if (Mode == INI_MODE_DEFAULTS)
    SetBuffer(Types, INI_ERASE_DATA_TYPES, 0xFF);
  else if (Mode == INI_MODE_READ)
    Types[0] = (UINT8)GetIniHex(Section.Name, "EraseDataType", Types[0], 1);
  else
    DumpByteList(u"EraseDataType", Types, INI_ERASE_DATA_TYPES, 0xFF, u"%02X", u", %02X");
}

// The section's only key is this handler, so EraseDataTypeKey does all the work of each mode.
constexpr IniKeyDesc kPreFlashKeys[] = {
    {.Kind = IniKeyKind::Custom, .Custom = EraseDataTypeKey},
};
static_assert(IsValidIniSection(kPreFlashKeys, IniKeyCountOf(kPreFlashKeys), sizeof(IniPreFlashSettings)));

// [ParamForBiosReference]
constexpr IniKeyDesc kParamForBiosReferenceKeys[] = {
    {.Key = "Param%d", INI_LIST(IniParamForBiosReferenceSettings, Param), .FirstIndex = 1,
     .Kind = IniKeyKind::String, .Dump = u"%a=%a\r\n",
     .DumpComment = u";Parameter support 0~20, empty string doesn't log in this file\r\n"},
};
// INI_LIST takes the entry count from the Param array, and FirstIndex 1 makes entry 0 the key
// "Param1". The check here also requires each entry to be exactly INI_STRING_SIZE bytes. In the
// dump, DumpComment comes first and empty texts are skipped.
static_assert(IsValidIniSection(kParamForBiosReferenceKeys, IniKeyCountOf(kParamForBiosReferenceKeys),
                                sizeof(IniParamForBiosReferenceSettings)));

}  // namespace

// Fields are positional: name, dump header, keys, key count, dump order and its count, record
// size, flags and dump condition. Each header starts with "\r\n", so a blank line separates
// sections in the dump.
constexpr IniSectionDesc ReturnErrorCodeSection = {"ReturnErrorCode", u"\r\n[ReturnErrorCode]\r\n",
                                                   kReturnErrorCodeKeys, IniKeyCountOf(kReturnErrorCodeKeys),
                                                   nullptr, 0, sizeof(IniReturnErrorCodeSettings), 0, nullptr};
constexpr IniSectionDesc ReturnCodeDefinitionSection = {
    "ReturnCodeDefinition", u"\r\n[ReturnCodeDefinition]\r\n", kReturnCodeDefinitionKeys,
    IniKeyCountOf(kReturnCodeDefinitionKeys), nullptr, 0, sizeof(IniReturnCodeDefinitionSettings), 0, nullptr};
// sizeof(kOthersDumpOrder) works as the count because its entries are single bytes.
constexpr IniSectionDesc OthersSection = {"Others", u"\r\n[Others]\r\n", kOthersKeys, IniKeyCountOf(kOthersKeys),
                                          kOthersDumpOrder, sizeof(kOthersDumpOrder), sizeof(IniOthersSettings),
                                          0, nullptr};
constexpr IniSectionDesc FactoryCopySection = {"FactoryCopy", u"\r\n[FactoryCopy]\r\n", kFactoryCopyKeys,
                                               IniKeyCountOf(kFactoryCopyKeys), nullptr, 0,
                                               sizeof(IniFactoryCopySettings), 0, nullptr};
constexpr IniSectionDesc SecurityFlashFactoryUpdateSection = {
    "SecurityFlashFactoryUpdate", u"\r\n[SecurityFlashFactoryUpdate]\r\n", kSecurityFlashFactoryUpdateKeys,
    IniKeyCountOf(kSecurityFlashFactoryUpdateKeys), nullptr, 0, sizeof(IniSecurityFlashFactoryUpdateSettings), 0,
    nullptr};
// A null dump header makes dump mode return before any key is visited.
constexpr IniSectionDesc EngineeringErrorDisableSection = {
    "EngineeringErrorDisable", nullptr, kEngineeringErrorDisableKeys, IniKeyCountOf(kEngineeringErrorDisableKeys),
    nullptr, 0, sizeof(IniEngineeringErrorDisableSettings), 0, nullptr};
constexpr IniSectionDesc SecureUpdateSection = {"SecureUpdate", u"\r\n[SecureUpdate]\r\n", kSecureUpdateKeys,
                                                IniKeyCountOf(kSecureUpdateKeys), nullptr, 0,
                                                sizeof(IniSecureUpdateSettings), 0, nullptr};
constexpr IniSectionDesc AutoWakeupSection = {"AutoWakeup", u"\r\n[AutoWakeup]\r\n", kAutoWakeupKeys,
                                              IniKeyCountOf(kAutoWakeupKeys), nullptr, 0,
                                              sizeof(IniAutoWakeupSettings), 0, nullptr};
constexpr IniSectionDesc PassToBiosSection = {"PassToBios", u"\r\n[PassToBios]\r\n", kPassToBiosKeys,
                                              IniKeyCountOf(kPassToBiosKeys), nullptr, 0,
                                              sizeof(IniPassToBiosSettings), 0, nullptr};
constexpr IniSectionDesc PreFlashSection = {"PreFlash", u"\r\n[PreFlash]\r\n", kPreFlashKeys,
                                            IniKeyCountOf(kPreFlashKeys), nullptr, 0, sizeof(IniPreFlashSettings),
                                            0, nullptr};
constexpr IniSectionDesc ParamForBiosReferenceSection = {
    "ParamForBiosReference", u"\r\n[ParamForBiosReference]\r\n", kParamForBiosReferenceKeys,
    IniKeyCountOf(kParamForBiosReferenceKeys), nullptr, 0, sizeof(IniParamForBiosReferenceSettings), 0, nullptr};

// Each handler forwards to the engine, which does nothing for a null record or a mode above
// INI_MODE_DUMP.
void IniReturnErrorCode(UINT8 Mode, IniReturnErrorCodeSettings *Record) {
  RunIniSection(ReturnErrorCodeSection, Mode, Record);
}
void IniReturnCodeDefinition(UINT8 Mode, IniReturnCodeDefinitionSettings *Record) {
  RunIniSection(ReturnCodeDefinitionSection, Mode, Record);
}
void IniOthers(UINT8 Mode, IniOthersSettings *Record) { RunIniSection(OthersSection, Mode, Record); }
void IniFactoryCopy(UINT8 Mode, IniFactoryCopySettings *Record) { RunIniSection(FactoryCopySection, Mode, Record); }
void IniSecurityFlashFactoryUpdate(UINT8 Mode, IniSecurityFlashFactoryUpdateSettings *Record) {
  RunIniSection(SecurityFlashFactoryUpdateSection, Mode, Record);
}
void IniEngineeringErrorDisable(UINT8 Mode, IniEngineeringErrorDisableSettings *Record) {
  RunIniSection(EngineeringErrorDisableSection, Mode, Record);
}
void IniSecureUpdate(UINT8 Mode, IniSecureUpdateSettings *Record) { RunIniSection(SecureUpdateSection, Mode, Record); }
void IniAutoWakeup(UINT8 Mode, IniAutoWakeupSettings *Record) { RunIniSection(AutoWakeupSection, Mode, Record); }
void IniPassToBios(UINT8 Mode, IniPassToBiosSettings *Record) { RunIniSection(PassToBiosSection, Mode, Record); }
void IniPreFlash(UINT8 Mode, IniPreFlashSettings *Record) { RunIniSection(PreFlashSection, Mode, Record); }
void IniParamForBiosReference(UINT8 Mode, IniParamForBiosReferenceSettings *Record) {
  RunIniSection(ParamForBiosReferenceSection, Mode, Record);
}

// Clears the shared list buffers so no text from an earlier use remains.
VOID ResetSettingsListsAtLoad() {
  ZeroVariable(ListValue);
  ZeroVariable(ListLine);
}
