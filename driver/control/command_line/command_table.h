// The option table: one row per option with an effect of its own. Every Part
// asks whether an option was given through IsCommandFlagSet.
#pragma once

#include "uefi/base.h"

// Option ids of the CommandTable.
enum CommandId : UINT8 {
  CMD_HELP = 0x00,             // -h, -?
  CMD_SAVE_ROM = 0x01,         // -g
  CMD_EXTRACT_FD = 0x02,       // -extrfd
  CMD_QUERY_PROTECT = 0x03,    // -pq
  CMD_QUERY_PRIVATE = 0x04,    // -priv
  CMD_QUERY_EXTERNAL = 0x05,   // -pr
  CMD_QUERY_BVDT = 0x06,       // -pi
  CMD_QUERY_WHOLE = 0x07,      // -pw
  CMD_EC_VERSION = 0x09,       // -ecver:
  CMD_CONFIRM = 0x10,          // -u
  CMD_DISABLE_ID = 0x12,       // -di
  CMD_NO_AC_CHECK = 0x13,      // -ac
  CMD_BATTERY_CHECK = 0x14,    // -ab
  CMD_SKIP_MODEL_CHECK = 0x15, // -mc
  CMD_MFG = 0x16,              // -mfg
  CMD_SKIP_SBP = 0x17,         // -skipsbp
  CMD_SMI_RETRY = 0x18,        // -rt:
  CMD_DISABLE_COMPARE = 0x19,  // -dc
  CMD_VERIFY_RETRY = 0x1A,     // -vrt:
  CMD_REBOOT = 0x1D,           // -r
  CMD_SHUTDOWN = 0x1E,         // -s
  CMD_NO_REBOOT = 0x1F,        // -n
  CMD_REGION_DESC = 0x20,      // -desc
  CMD_REGION_GBE = 0x21,       // -gbe
  CMD_REGION_ME = 0x22,        // -me
  CMD_REGION_BIOS = 0x23,      // -bios
  CMD_REGION_PDR = 0x24,       // -pdr
  CMD_REGION_EC = 0x25,        // -ec (the EC descriptor region)
  CMD_UPDATE_FACTORY = 0x26,   // -ufc
  CMD_UPDATE_NVS = 0x27,       // -unvs
  CMD_EC_ONLY_BIOS = 0x28,     // -eob
  CMD_EC_WITH_BIOS = 0x29,     // -ecb
  CMD_EC_BIOS_PERCENT = 0x2A,  // -ecbp
  CMD_EC_CRISIS = 0x2B,        // -ec_crisis
  CMD_FORCE_ALL = 0x30,        // -all
  CMD_FORCE_ALP = 0x31,        // -alp
  CMD_FORCE_TYPE = 0x32,       // -ft:
  CMD_FORCE_PEI = 0x33,        // -b
  CMD_FORCE_DXE = 0x34,        // -fd
  CMD_FORCE_EC = 0x35,         // -fe
  CMD_FORCE_LOGO = 0x36,       // -fl
  CMD_FORCE_MICROCODE = 0x37,  // -fm
  CMD_FORCE_OEM_NVS = 0x38,    // -fn
  CMD_FORCE_PASSWORD = 0x39,   // -fp
  CMD_FORCE_VARIABLE = 0x3A,   // -fv
  CMD_EDT = 0x50,              // -edt
  CMD_NATIVE_ME = 0x51,        // -nativeme:
  CMD_EXTERNAL_EC = 0x52,      // -extec:
  CMD_EC = 0x53,               // -ec (update of the EC alone)
  CMD_EC_PERCENT = 0x54,       // -ecp
  CMD_FORCE_TYPE_OVERRIDE = 0xF0, // -forcetype (override command only)
  CMD_FORCE_IT = 0xF1,         // -forceit
  CMD_NO_PAUSE = 0xF2,         // -nopause
  CMD_END = 0xFF,
};

struct CommandEntry {
  UINT8 Id;
  UINT8 Given;
  UINT8 AllowedInSecureFlash;
  const CHAR16 *Name;
} __attribute__((packed));
static_assert(sizeof(CommandEntry) == 11);

inline constexpr UINT32 COMMAND_TABLE_ROWS = 53;

// The 53 rows and the end row, in table order, built from the option
// records (option_records.h).
extern CommandEntry (&CommandTable)[COMMAND_TABLE_ROWS + 1];

// Stores Value in Given of the first row with that id; nothing for an unknown id.
VOID SetCommandFlag(UINT8 Id, UINT8 Value);
// Given of the first row with that id; 0 for an unknown id.
UINT8 IsCommandFlagSet(UINT8 Id);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetCommandTableAtLoad();
