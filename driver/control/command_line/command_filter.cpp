// The platform's command filter applied to the platform.ini settings: the
// settings of a barred bit are forced back to fixed values.
#include "control/command_line/command_filter.h"

#include <stddef.h>

#include "control/config/ini_settings.h"
#include "base/log.h"
#include "firmware/platform/platform_status.h"

namespace {

// One setting that a barred filter bit (Group, Bit) forces. Offset and Width locate the field
// inside IniSettings, so ForceSetting can write it without naming it. One bit may force several
// fields, as 5,3 does, and one field may sit under several bits, as UpdateEC.Progress_Bar does
// under 3,2 to 3,4.
struct SettingFilterRow {
  UINT8 Group;
  UINT8 Bit;
  UINT32 Value;   // a byte setting takes 1 when this is 1, else 0
  UINT32 Offset;  // in IniSettingsRecord
  UINT8 Width;    // 1 or 4 bytes
};

// Expands to two initializers, the field's offset and its size, which fill Offset and Width of a
// row. The size is taken from the global IniSettings, so Width is the width the field really has.
#define FILTERED_SETTING(field) \
  static_cast<UINT32>(offsetof(IniSettingsRecord, field)), static_cast<UINT8>(sizeof(IniSettings.field))

// Rows on one bit are applied in table order. The force-flash types are
// those of the force-flash options of the same bits.
constexpr SettingFilterRow SettingFilterTable[] = {
    {0, 0, 0, FILTERED_SETTING(ForceFlash.ALL)},
    {0, 1, 0, FILTERED_SETTING(ForceFlash.Type[0x00])},
    {0, 2, 0, FILTERED_SETTING(ForceFlash.Type[0x01])},
    {0, 3, 0, FILTERED_SETTING(ForceFlash.Type[0x02])},
    {0, 4, 0, FILTERED_SETTING(ForceFlash.Type[0x03])},
    {0, 5, 0, FILTERED_SETTING(ForceFlash.Type[0x04])},
    {0, 6, 0, FILTERED_SETTING(ForceFlash.Type[0x05])},
    {0, 7, 0, FILTERED_SETTING(ForceFlash.Type[0x0F])},
    {1, 0, 0, FILTERED_SETTING(ForceFlash.Type[0x10])},
    {1, 5, 0, FILTERED_SETTING(SecurityFlashFactoryUpdate.UpdateNvStorage)},
    {1, 6, 0, FILTERED_SETTING(SecurityFlashFactoryUpdate.UpdateFactoryCopy)},
    {1, 7, 0, FILTERED_SETTING(ForceFlash.ALP)},
    {2, 0, 0, FILTERED_SETTING(Region.BIOS)},
    {2, 1, 0, FILTERED_SETTING(Region.GbE)},
    {2, 2, 0, FILTERED_SETTING(Region.ME)},
    {2, 3, 0, FILTERED_SETTING(Region.DESC)},
    {2, 4, 0, FILTERED_SETTING(Region.Platform_Data)},
    {3, 2, 1, FILTERED_SETTING(UpdateEC.Progress_Bar)},
    {3, 3, 1, FILTERED_SETTING(UpdateEC.Progress_Bar)},
    {3, 4, 1, FILTERED_SETTING(UpdateEC.Progress_Bar)},
    {4, 7, 0, FILTERED_SETTING(EngineeringErrorDisable.SkipSecureBootProtectionCheck)},
    {5, 0, 0, FILTERED_SETTING(AC_Adapter.BatteryCheck)},
    {5, 1, 1, FILTERED_SETTING(AC_Adapter.Flag)},
    {5, 2, 3, FILTERED_SETTING(Platform_Check.Flag)},
    {5, 2, 0, FILTERED_SETTING(PlatformVersion.Flag)},
    {5, 3, 2, FILTERED_SETTING(Bios_Version_Check.Flag)},
    {5, 3, 0, FILTERED_SETTING(Bios_Version_Check.CheckByBios)},
    {5, 3, 0, FILTERED_SETTING(BIOSVersionFormat.BIOSVFEnable)},
    {7, 3, 2, FILTERED_SETTING(FlashComplete.Action)},
    {7, 4, 0, FILTERED_SETTING(FlashSecureBIOSOverride.EnableFlashSecureBIOSOverride)},
    {7, 4, 1, FILTERED_SETTING(FlashSecureBIOSOverride.Action)},
};
#undef FILTERED_SETTING
// Guards the row count: adding or removing a row means changing this number too.
static_assert(sizeof(SettingFilterTable) / sizeof(SettingFilterTable[0]) == 31);

// Checked at compile time. Each row's field is 1 or 4 bytes and ends inside IniSettingsRecord, so
// ForceSetting never writes past the record and never meets a width it does not handle.
constexpr bool HasOnlySettingWidths() {
  for (const SettingFilterRow &Row : SettingFilterTable)
    if ((Row.Width != 1 && Row.Width != 4) || Row.Offset + Row.Width > sizeof(IniSettingsRecord)) return false;
  return true;
}
static_assert(HasOnlySettingWidths());

// The "-ft:" bit, tested on its mask byte alone.
constexpr UINT32 FORCE_TYPE_GROUP = 1;
constexpr UINT8 FORCE_TYPE_BIT = 1;

// The force-flash types that rows of the table handle themselves.
constexpr UINT8 OptionForceTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x0F, 0x10};

// A one-byte field gets 1 only when Value is 1, and 0 otherwise. A four-byte field takes Value
// whole. So the row {5, 3, 2, Bios_Version_Check.Flag} stores 2 if that field is four bytes, but 0
// if it is one byte.
VOID ForceSetting(const SettingFilterRow &Row) {
  UINT8 *Field = reinterpret_cast<UINT8 *>(&IniSettings) + Row.Offset;
  if (Row.Width == 1) {
    *Field = Row.Value == 1 ? 1 : 0;
    return;
  }
  *reinterpret_cast<UINT32 *>(Field) = Row.Value;
}

// A linear scan of the eight types in OptionForceTypes.
BOOLEAN IsOptionForceType(UINT32 Type) {
  for (UINT8 Handled : OptionForceTypes)
    if (Handled == Type) return TRUE;
  return FALSE;
}

}  // namespace

// Both bounds are checked. GroupCount comes from the platform and may exceed the Mask array, and a
// group at or past either bound counts as barred. A clear bit in the group's mask byte bars it
// too.
BOOLEAN IsFilterBitAllowed(const CommandFilterTable &Filter, UINT8 Group, UINT8 Bit) {
  return Group < Filter.GroupCount && Group < sizeof(Filter.Mask) && (Filter.Mask[Group] & (1u << Bit)) != 0;
}

// With no filter, or a table that cannot be read, nothing changes. Otherwise every barred row is
// forced in table order, and the function always returns TRUE. For example, with 5,3 barred,
// Bios_Version_Check.Flag gets 2 (or 0 if it is a byte), while CheckByBios and BIOSVFEnable get 0.
BOOLEAN CheckIniWithCommandFilter() {
  TraceEnter("CheckIniWithCommandFilter");
  CommandFilterTable Filter = {};
  if (!IsCommandFilterPresent() || !GetCommandFilterTable(&Filter)) {
    LogMessage(LogLevelDetail, u" Platform not support command filter feature\r\n");
    TraceExit("CheckIniWithCommandFilter");
    return TRUE;
  }
  LogMessage(LogLevelDetail, u" INI filter enable\r\n");
  for (const SettingFilterRow &Row : SettingFilterTable) {
    if (IsFilterBitAllowed(Filter, Row.Group, Row.Bit)) continue;
    LogMessage(LogLevelDetail, u"filter ini %d, %d\r\n", Row.Group, Row.Bit);
    ForceSetting(Row);
  }
  // When the "-ft:" bit is barred, each force-flash type outside the eight table types is cleared.
  // The eight are left to their own rows, which clear them only when their own bits are barred.
  if ((Filter.Mask[FORCE_TYPE_GROUP] & (1u << FORCE_TYPE_BIT)) == 0) {
    for (UINT32 Type = 0; Type < INI_FORCE_FLASH_TYPES; ++Type)
      if (!IsOptionForceType(Type)) IniSettings.ForceFlash.Type[Type] = 0;
  }
  TraceExit("CheckIniWithCommandFilter");
  return TRUE;
}
