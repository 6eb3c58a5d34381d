// The shape of one option record (option_records.h holds the rows): how the
// two parsers take the option, its CommandTable row, its command-filter bit,
// whether it works in secure flash, and its usage row.
#pragma once

#include "control/command_line/command_table.h"
#include "uefi/base.h"

// A command-filter position: group and bit (bit FFh: none).
struct OptionPlace {
  UINT8 Group;
  UINT8 Bit;
};
inline constexpr UINT8 OPTION_NO_BIT = 0xFF;
inline constexpr OptionPlace OPTION_NO_PLACE = {0, OPTION_NO_BIT};
// The usage row sits at the option's own filter bit (no filter bit is FEh).
inline constexpr OptionPlace OPTION_FILTER_PLACE = {0, 0xFE};

constexpr bool operator==(const OptionPlace &A, const OptionPlace &B) { return A.Group == B.Group && A.Bit == B.Bit; }

// How a token names the option: the token ends where the word ends, or the
// option's value follows the word.
enum class OptionMatch : UINT8 { Exact, Prefix };

// What a matched option does beyond writing its log line.
enum class OptionAction : UINT8 {
  SetFlag,          // sets the flag of Id and, when not CMD_END, of AlsoSets
  None,             // accepted; a pre-pass or the log set-up handled it
  AcBattery,        // -acb: the -ac flag cleared, the -ab flag set
  ForceRegion,      // force-flashes RegionType, then the flag
  BiosRegion,       // -bios: the BIOS region selection
  RangeUpdate,      // -e: offset, size and address
  EdtData,          // -edt: one customize-data command
  EcFileName,       // -ecver:, -extec:
  NativeMeFileName, // -nativeme:
  ForceType,        // -ft: the region type typed after it
  OemIdGuid,        // -oemid:
  Password,         // -p=
  ProtectArea,      // -pbi: the protected region type
  PwdPassword,      // -pwd:
  SmiRetry,         // -rt: tries and delay
  VerifyRetry,      // -vrt: write attempts
};

// Whether the option still works when the update goes through secure flash.
enum class SecureFlash : UINT8 {
  Works,
  NormalOnly,
  NormalOnlyButOemv,  // works on the OEMV platforms (PCI subsystem vendor)
};

// The section of the usage text that explains the option.
enum class OptionUsage : UINT8 {
  None,             // the usage text leaves it out
  AnyFlash,         // "valid in normal flash and secure flash"
  NormalFlashOnly,  // "valid in normal flash only"
};

struct OptionRecord {
  // The argument parser.
  const CHAR16 *Words[2] = {NULL, NULL};  // without '-' or '/', any case; NULL: none
  OptionMatch Match = OptionMatch::Exact;
  OptionAction Action = OptionAction::SetFlag;
  const CHAR16 *LogLine = NULL;  // the detail log line; its %s shows the value (NULL: none)
  BOOLEAN CommandLine = TRUE;    // FALSE: only the override command takes the words
  // The flags.
  UINT8 Id = CMD_END;          // CommandId; CMD_END: no flag of its own
  const CHAR16 *Name = NULL;   // as the CommandTable and the secure-flash warning show it
  UINT8 AlsoSets = CMD_END;    // a second flag the words set
  UINT8 RegionType = 0;        // ForceRegion: the type it force-flashes
  // The override command of a capsule run.
  const CHAR16 *OverrideLogLine = NULL;  // NULL: the override command passes over it
  BOOLEAN OemvOnly = FALSE;              // the override command applies it on OEMV platforms only
  // The command filter, secure flash and the usage text.
  OptionPlace Filter = OPTION_NO_PLACE;
  SecureFlash Secure = SecureFlash::Works;
  OptionUsage Usage = OptionUsage::None;
  const CHAR16 *UsageText = NULL;
  OptionPlace UsageFilter = OPTION_FILTER_PLACE;  // the usage row's filter position
};

// The filter position the usage row is shown under.
constexpr OptionPlace UsagePlace(const OptionRecord &Record) {
  return Record.UsageFilter == OPTION_FILTER_PLACE ? Record.Filter : Record.UsageFilter;
}

// TRUE for the options whose value is a password: it is masked wherever the
// command line is shown, logged or kept.
constexpr bool CarriesPassword(const OptionRecord &Record) {
  return Record.Action == OptionAction::Password || Record.Action == OptionAction::PwdPassword;
}
