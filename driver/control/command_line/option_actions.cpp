/*
 * Turns a matched option record into its effect. ApplyOptionAction switches on the record's
 * action, passes Value to the store or parse routine for that option, and sets the record's flags
 * through SetFlags. A refused value returns a reason text, and NULL means the option was accepted.
 * Most actions set their flags only after the value is accepted, so a refused option leaves its
 * flag unset; the two retry options set their flags first.
 */
#include "control/command_line/option_actions.h"

#include "base/number_helpers.h"
#include "control/command_line/command_table.h"
#include "control/command_line/force_type.h"
#include "control/command_line/option_values.h"
#include "control/options/address_range_option.h"
#include "control/options/region_options.h"
#include "control/options/retry_options.h"
#include "firmware/components/customize_data.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/update/protect_area_flash.h"
#include "uefi/strings.h"

namespace {

// Characters of the value that a value option may carry, terminator included
// (the longest token fits the token buffer of the joined text).
constexpr UINT32 GUID_TEXT_CHARS = 64;

// When both Id and AlsoSets are CMD_END, no flag is set. SetCommandFlag itself ignores an id that
// has no table row.
VOID SetFlags(const OptionRecord &Record) {
  if (Record.Id != CMD_END) SetCommandFlag(Record.Id, 1);
  if (Record.AlsoSets != CMD_END) SetCommandFlag(Record.AlsoSets, 1);
}

// The "-oemid:" value, parsed from a bounded copy (the parser splits it).
BOOLEAN ParseOemId(const CHAR16 *Value) {
  CHAR16 Text[GUID_TEXT_CHARS] = {};
  // The value is refused rather than cut. StrnLenS stops counting at 64, so a result of 64 means
  // the value has no terminator within the copy's room.
  if (StrnLenS(Value, GUID_TEXT_CHARS) >= GUID_TEXT_CHARS) return FALSE;
  StrCpyS(Text, GUID_TEXT_CHARS, Value);
  EFI_GUID Guid = {};
  if (!ConvertGuidStringToStructure(Text, &Guid)) return FALSE;
  StoreOemIdGuid(&Guid);
  return TRUE;
}

}  // namespace

// Only EdtData uses Token, and it passes it on without its prefix character. Every other action
// works on Value, the text after the matched word.
const CHAR16 *ApplyOptionAction(const OptionRecord &Record, const CHAR16 *Token, const CHAR16 *Value) {
  switch (Record.Action) {
    case OptionAction::SetFlag:
      SetFlags(Record);
      return NULL;
    case OptionAction::None:
      return NULL;
    // The -ac flag is cleared and then the -ab flag is set, so "-acb" after "-ac" leaves only the
    // battery check in force.
    case OptionAction::AcBattery:
      SetCommandFlag(CMD_NO_AC_CHECK, 0);
      SetCommandFlag(CMD_BATTERY_CHECK, 1);
      return NULL;
    // The region type comes from the record itself, not from the token as it does for ForceType.
    case OptionAction::ForceRegion:
      SetSkipRegionType(Record.RegionType);
      SetFlags(Record);
      return NULL;
    case OptionAction::BiosRegion:
      SetBiosRegionCommand();
      SetFlags(Record);
      return NULL;
    case OptionAction::RangeUpdate:
      ProcessCommandE(Value);
      return NULL;
    case OptionAction::EdtData:
      if (!AddEdtCommand(Token + 1)) return u"Invalid command";
      SetFlags(Record);
      return NULL;
    case OptionAction::EcFileName:
      if (!StoreExternalEcFileName(Value)) return u"Invalid command";
      SetFlags(Record);
      return NULL;
    case OptionAction::NativeMeFileName:
      if (!StoreNativeMeFileName(Value)) return u"Invalid command";
      SetFlags(Record);
      return NULL;
    // "-ft:1C" gives type 1Ch, which becomes the skip region type before the flags are set. A
    // refused value sets neither.
    case OptionAction::ForceType: {
      UINT8 Type;
      if (!ParseForceType(Value, &Type)) return u"Invalid command";
      SetSkipRegionType(Type);
      SetFlags(Record);
      return NULL;
    }
    // This action sets no flag; the GUID is only stored.
    case OptionAction::OemIdGuid:
      if (!ParseOemId(Value)) return u"Process GUID string failed";
      return NULL;
    case OptionAction::Password:
      if (!StorePasswordArgument(Value)) return u"Invalid command";
      return NULL;
    // The cast keeps the low byte of the converted value.
    case OptionAction::ProtectArea:
      // A value that does not convert gives type 0.
      SetPbiCommand(1, (UINT8)UnicodeHexToValue(Value));
      return NULL;
    case OptionAction::PwdPassword:
      if (!StorePwdCommandPassword(Value)) return u"Invalid command";
      return NULL;
    // The flags are set before the value is read, so they stay set whatever the retry routine
    // makes of the value.
    case OptionAction::SmiRetry:
      SetFlags(Record);
      ProcessSmiRetryArgument(Value);
      return NULL;
    case OptionAction::VerifyRetry:
      SetFlags(Record);
      ProcessVerifyRetryArgument(Value);
      return NULL;
  }
  // Reached only for an Action value outside the enumerators handled above.
  return u"Invalid command";
}
