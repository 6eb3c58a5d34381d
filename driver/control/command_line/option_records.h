// One row per option: everything the program knows of it. The argument
// parser, the override command, the CommandTable, the command filter, the
// secure-flash warning, the password masking and the usage text all read
// these rows; adding an option is adding a row.
#pragma once

#include "control/command_line/command_table.h"
#include "control/command_line/option_record.h"
#include "firmware/layout/rom_region_types.h"
#include "uefi/base.h"

// The options in the order of the usage text, then those it leaves out.
inline constexpr OptionRecord kOptionRecords[] = {
    // Valid in normal flash and secure flash.
    {.Words = {u"h", u"?"}, .LogLine = u" Command -h\r\n", .Id = CMD_HELP, .Name = u"-h", .Filter = {6, 0},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-h                This flash utility help."},
    {.Words = {u"ab"}, .LogLine = u" Command -ab\r\n", .Id = CMD_BATTERY_CHECK, .Name = u"-ab", .Filter = {4, 0},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-ab               Check battery life percentage."},
    {.Words = {u"ac"}, .LogLine = u" Command -ac\r\n", .Id = CMD_NO_AC_CHECK, .Name = u"-ac", .Filter = {4, 1},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-ac               Do not check AC plug-in."},
    {.Words = {u"acb"}, .Action = OptionAction::AcBattery, .LogLine = u" Command -acb\r\n", .Filter = {4, 2},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-acb              Check AC plug-in & battery life percentage."},
    {.Words = {u"di"}, .LogLine = u" Command -di\r\n", .Id = CMD_DISABLE_ID, .Name = u"-di",
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-di               Disable ID display."},
    // The usage row of -e: has no filter bit; the option's is 1.3.
    {.Words = {u"e:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::RangeUpdate,
     .LogLine = u" Command -e:\r\n", .Filter = {1, 3}, .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-e:Offset(Hex),Size(Hex),Address(Hex)\r\n"
                  u"                           Update fix size binary from file offset to physical\r\n"
                  u"                           address.",
     .UsageFilter = OPTION_NO_PLACE},
    {.Words = {u"ecbp"}, .LogLine = u" Command -ecbp\r\n", .Id = CMD_EC_BIOS_PERCENT, .Name = u"-ecbp",
     .Filter = {3, 4}, .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-ecbp             Flash EC with BIOS with percentage."},
    {.Words = {u"ecp"}, .LogLine = u" Command -ecp\r\n", .Id = CMD_EC_PERCENT, .Name = u"-ecp", .Filter = {3, 2},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-ecp              Flash EC with percentage."},
    {.Words = {u"ecver:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::EcFileName,
     .LogLine = u" Command -ecver:%s\r\n", .Id = CMD_EC_VERSION, .Name = u"-ecver:", .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-ecver:EC_FILE    Query external EC version in input EC binary file."},
    // The filter has no bit for -edt; its usage row sits under 1.4.
    {.Words = {u"edt"}, .Match = OptionMatch::Prefix, .Action = OptionAction::EdtData,
     .LogLine = u" Command -edt\r\n", .Id = CMD_EDT, .Name = u"-edt", .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-edt#@:\"VALUE\"    # : The type ID. Value 4 ~ C.\r\n"
                  u"                          @ : The data format. Value F, S, W, DW.\r\n"
                  u"                               F for file,\r\n"
                  u"                               S for string (Unicode string),\r\n"
                  u"                               W for word value,\r\n"
                  u"                               DW for double word value.\r\n"
                  u"                          Example:\r\n"
                  u"                              Update type 4 data, the source is file.\r\n"
                  u"                              And update type 5 data, the source is string.\r\n"
                  u"                                  -edt4f:logo.jpg -edt5s:\"Input string.\"\r\n"
                  u"                              Update a type 9 data, the source is WORD.\r\n"
                  u"                                  -edt9w:\"0x1234\"\r\n"
                  u"                              Update a type C data, the source is DWORD.\r\n"
                  u"                                  -edtcdw:\"0x12345678\"",
     .UsageFilter = {1, 4}},
    {.Words = {u"eob"}, .LogLine = u" Command -eob\r\n", .Id = CMD_EC_ONLY_BIOS, .Name = u"-eob", .Filter = {3, 5},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-eob              Update BIOS only in FD file with EC"},
    {.Words = {u"extec:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::EcFileName,
     .LogLine = u" Command -extec:%s\r\n", .Id = CMD_EXTERNAL_EC, .Name = u"-extec:", .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-extec:EC_FILE    Update Intel external EC."},
    // Its pre-pass takes the value and sets the flag.
    {.Words = {u"extrfd"}, .Action = OptionAction::None, .Id = CMD_EXTRACT_FD, .Name = u"-extrfd",
     .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-extrfd OUT_PATH  Extract BIOS file from single package to OUT_PATH."},
    {.Words = {u"g"}, .LogLine = u" Command -g\r\n", .Id = CMD_SAVE_ROM, .Name = u"-g", .Filter = {6, 2},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-g                Save current ROM to file."},
    {.Words = {u"mc"}, .LogLine = u" Command -mc\r\n", .Id = CMD_SKIP_MODEL_CHECK, .Name = u"-mc",
     .OverrideLogLine = u" Command -mc\r\n", .Filter = {4, 3}, .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-mc               Skip all platform model check."},
    {.Words = {u"n"}, .LogLine = u" Command -n\r\n", .Id = CMD_NO_REBOOT, .Name = u"-n", .Filter = {7, 0},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-n                Do not reboot after flash."},
    {.Words = {u"nativeme:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::NativeMeFileName,
     .LogLine = u" Command -nativeme:%s\r\n", .Id = CMD_NATIVE_ME, .Name = u"-nativeme:",
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-nativeme:ME_FILE Update Intel native ME."},
    {.Words = {u"oemid:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::OemIdGuid,
     .LogLine = u" Command -oemid:%s\r\n", .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-oemid:GUID       GUID format: XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.\r\n"
                  u"                           Ex: -oemid:12345678-1234-1234-1234-123456789ABC"},
    {.Words = {u"pbi:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::ProtectArea,
     .LogLine = u" Command -pbi:\r\n", .Filter = {1, 2}, .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-pbi:Type(Hex)    Flash BIOS protect region.\r\n"
                  u"                           Type is the protected region type."},
    {.Words = {u"pq"}, .LogLine = u" Command -pq\r\n", .Id = CMD_QUERY_PROTECT, .Name = u"-pq", .Filter = {6, 5},
     .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-pq               Query BIOS protection region MAP in current ROM."},
    {.Words = {u"pr"}, .LogLine = u" Command -pr\r\n", .Id = CMD_QUERY_EXTERNAL, .Name = u"-pr", .Filter = {6, 6},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-pr               Query external region MAP in current ROM."},
    {.Words = {u"priv", u"ppriv"}, .LogLine = u" Command -priv\r\n", .Id = CMD_QUERY_PRIVATE, .Name = u"-priv",
     .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-priv             Query BIOS private region MAP in current ROM."},
    {.Words = {u"pi"}, .LogLine = u" Command -pi\r\n", .Id = CMD_QUERY_BVDT, .Name = u"-pi",
     .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-pi               Query BVDT protection/private region MAP in input\r\n"
                  u"                           BIOS file."},
    {.Words = {u"pw"}, .LogLine = u" Command -pw\r\n", .Id = CMD_QUERY_WHOLE, .Name = u"-pw",
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-pw               Query whole region MAP in current ROM."},
    {.Words = {u"r"}, .LogLine = u" Command -r\r\n", .Id = CMD_REBOOT, .Name = u"-r", .Filter = {7, 1},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-r                Reboot after flash."},
    {.Words = {u"rt:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::SmiRetry,
     .LogLine = u" Command -rt:\r\n", .Id = CMD_SMI_RETRY, .Name = u"-rt:", .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-rt:TIMES,DELAY   When SMI error, retry how many times and\r\n"
                  u"                           delay how many milliseconds between each retry."},
    {.Words = {u"s"}, .LogLine = u" Command -s\r\n", .Id = CMD_SHUTDOWN, .Name = u"-s", .Filter = {7, 2},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-s                Shutdown after flash."},
    {.Words = {u"u"}, .LogLine = u" Command -u\r\n", .Id = CMD_CONFIRM, .Name = u"-u", .Filter = {6, 3},
     .Usage = OptionUsage::AnyFlash, .UsageText = u"-u                Show confirm message."},
    {.Words = {u"vrt:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::VerifyRetry,
     .LogLine = u" Command -vrt:\r\n", .Id = CMD_VERIFY_RETRY, .Name = u"-vrt:", .Usage = OptionUsage::AnyFlash,
     .UsageText = u"-vrt:TIMES        When verify error, retry how many times."},

    // Valid in normal flash only.
    {.Words = {u"all"}, .LogLine = u" Command -all\r\n", .Id = CMD_FORCE_ALL, .Name = u"-all",
     .OverrideLogLine = u" Command -all\r\n", .Filter = {0, 0}, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-all              Force flash all protected region."},
    {.Words = {u"b"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -b\r\n", .Id = CMD_FORCE_PEI,
     .Name = u"-b", .RegionType = ROM_REGION_PEI, .Filter = {0, 1}, .Secure = SecureFlash::NormalOnly,
     .Usage = OptionUsage::NormalFlashOnly, .UsageText = u"-b                Force flash PEI volume."},
    {.Words = {u"bios"}, .Action = OptionAction::BiosRegion, .LogLine = u" Command -bios\r\n",
     .Id = CMD_REGION_BIOS, .Name = u"-bios", .Filter = {2, 0}, .Secure = SecureFlash::NormalOnly,
     .Usage = OptionUsage::NormalFlashOnly, .UsageText = u"-bios             Flash BIOS region."},
    {.Words = {u"dc"}, .LogLine = u" Command -dc\r\n", .Id = CMD_DISABLE_COMPARE, .Name = u"-dc", .Filter = {6, 7},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-dc               Disable comparsion in normal flash process."},
    {.Words = {u"desc"}, .LogLine = u" Command -desc\r\n", .Id = CMD_REGION_DESC, .Name = u"-desc", .Filter = {2, 3},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-desc             Flash Descriptor region."},
    {.Words = {u"fd"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fd\r\n", .Id = CMD_FORCE_DXE,
     .Name = u"-fd", .RegionType = ROM_REGION_DXE, .Filter = {0, 4}, .Secure = SecureFlash::NormalOnly,
     .Usage = OptionUsage::NormalFlashOnly, .UsageText = u"-fd               Force flash DXE region."},
    {.Words = {u"fe"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fe\r\n", .Id = CMD_FORCE_EC,
     .Name = u"-fe", .RegionType = ROM_REGION_EC, .Filter = {0, 5}, .Secure = SecureFlash::NormalOnly,
     .Usage = OptionUsage::NormalFlashOnly, .UsageText = u"-fe               Force flash EC region."},
    {.Words = {u"fl"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fl\r\n", .Id = CMD_FORCE_LOGO,
     .Name = u"-fl", .RegionType = ROM_REGION_LOGO, .Filter = {0, 6}, .Secure = SecureFlash::NormalOnly,
     .Usage = OptionUsage::NormalFlashOnly, .UsageText = u"-fl               Force flash Logo region."},
    {.Words = {u"fm"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fm\r\n",
     .Id = CMD_FORCE_MICROCODE, .Name = u"-fm", .RegionType = ROM_REGION_MICROCODE, .Filter = {0, 2},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-fm               Force flash CPU Microcode region."},
    {.Words = {u"fn"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fn\r\n", .Id = CMD_FORCE_OEM_NVS,
     .Name = u"-fn", .RegionType = ROM_REGION_OEM_NVS, .Filter = {1, 0}, .Secure = SecureFlash::NormalOnly,
     .Usage = OptionUsage::NormalFlashOnly, .UsageText = u"-fn               Force flash OEM NVS region."},
    {.Words = {u"fp"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fp\r\n",
     .Id = CMD_FORCE_PASSWORD, .Name = u"-fp", .RegionType = ROM_REGION_PASSWORD, .Filter = {0, 7},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-fp               Force flash password region."},
    {.Words = {u"ft:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::ForceType,
     .LogLine = u" Command -ft:\r\n", .Id = CMD_FORCE_TYPE, .Name = u"-ft:", .OverrideLogLine = u" Command -ft:\r\n",
     .Filter = {1, 1}, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-ft:TYPE          Force flash OEM special type region."},
    {.Words = {u"fv"}, .Action = OptionAction::ForceRegion, .LogLine = u" Command -fv\r\n",
     .Id = CMD_FORCE_VARIABLE, .Name = u"-fv", .RegionType = ROM_REGION_VARIABLE, .Filter = {0, 3},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-fv               Force flash Variable region."},
    {.Words = {u"gbe"}, .LogLine = u" Command -gbe\r\n", .Id = CMD_REGION_GBE, .Name = u"-gbe", .Filter = {2, 1},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-gbe              Flash GbE region."},
    {.Words = {u"me"}, .LogLine = u" Command -me\r\n", .Id = CMD_REGION_ME, .Name = u"-me", .Filter = {2, 2},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-me               Flash ME region."},
    {.Words = {u"pdr"}, .LogLine = u" Command -pdr\r\n", .Id = CMD_REGION_PDR, .Name = u"-pdr", .Filter = {2, 4},
     .Secure = SecureFlash::NormalOnly, .Usage = OptionUsage::NormalFlashOnly,
     .UsageText = u"-pdr              Flash Platform Data region."},

    // Left out of the usage text.
    {.Words = {u"mfg"}, .LogLine = u" Command -mfg\r\n", .Id = CMD_MFG, .Name = u"-mfg", .Filter = {4, 6}},
    {.Words = {u"skipsbp"}, .LogLine = u" Command -skipsbp\r\n", .Id = CMD_SKIP_SBP, .Name = u"-skipsbp",
     .Filter = {4, 7}},
    // -ec updates the EC alone and selects the EC descriptor region; the
    // filter bit of the update decides for both.
    {.Words = {u"ec"}, .LogLine = u" Command -ec\r\n", .Id = CMD_EC, .Name = u"-ec", .AlsoSets = CMD_REGION_EC,
     .Filter = {3, 1}},
    {.Id = CMD_REGION_EC, .Name = u"-ec", .Secure = SecureFlash::NormalOnly},
    {.Words = {u"ecb"}, .LogLine = u" Command -ecb\r\n", .Id = CMD_EC_WITH_BIOS, .Name = u"-ecb", .Filter = {3, 3}},
    {.Words = {u"ec_crisis"}, .LogLine = u" Command -ec_crisis\r\n", .Id = CMD_EC_CRISIS, .Name = u"-ec_crisis"},
    {.Words = {u"ufc"}, .LogLine = u" Command -ufc\r\n", .Id = CMD_UPDATE_FACTORY, .Name = u"-ufc", .Filter = {1, 6},
     .Secure = SecureFlash::NormalOnly},
    {.Words = {u"unvs"}, .LogLine = u" Command -unvs\r\n", .Id = CMD_UPDATE_NVS, .Name = u"-unvs",
     .OverrideLogLine = u" Command -unvs for OEMV\r\n", .OemvOnly = TRUE, .Filter = {1, 5},
     .Secure = SecureFlash::NormalOnlyButOemv},
    {.Words = {u"alp"}, .LogLine = u" Command -alp\r\n", .Id = CMD_FORCE_ALP, .Name = u"-alp",
     .OverrideLogLine = u" Command -alp for OEMV\r\n", .OemvOnly = TRUE, .Filter = {1, 7},
     .Secure = SecureFlash::NormalOnlyButOemv},
    {.Words = {u"forcetype"}, .CommandLine = FALSE, .Id = CMD_FORCE_TYPE_OVERRIDE, .Name = u"-forcetype",
     .OverrideLogLine = u" Command -forcetype\r\n"},
    {.Words = {u"forceit"}, .LogLine = u" Command -forceit\r\n", .Id = CMD_FORCE_IT, .Name = u"-forceit",
     .OverrideLogLine = u" Command -forceit\r\n"},
    {.Words = {u"nopause"}, .LogLine = u" Command -nopause\r\n", .Id = CMD_NO_PAUSE, .Name = u"-nopause",
     .OverrideLogLine = u" Command -nopause\r\n"},
    // Taken by the log set-up and the pre-passes before the parse.
    {.Words = {u"dbg"}, .Action = OptionAction::None, .LogLine = u" Command -dbg\r\n"},
    {.Words = {u"sdbg"}, .Action = OptionAction::None, .LogLine = u" Command -sdbg\r\n"},
    {.Words = {u"OemCus"}, .Action = OptionAction::None, .LogLine = u" Command -OemCus\r\n"},
    // Passwords: the log line shows the -p= value as '*' only.
    {.Words = {u"p="}, .Match = OptionMatch::Prefix, .Action = OptionAction::Password,
     .LogLine = u" Command -p=%s\r\n"},
    {.Words = {u"pwd:"}, .Match = OptionMatch::Prefix, .Action = OptionAction::PwdPassword,
     .LogLine = u" Command -pwd:\r\n"},
};

inline constexpr UINTN kOptionRecordCount = sizeof(kOptionRecords) / sizeof(kOptionRecords[0]);

// The record of a CommandTable id; NULL for none.
constexpr const OptionRecord *FindOptionRecord(UINT8 Id) {
  for (const OptionRecord &Record : kOptionRecords)
    if (Record.Id == Id) return &Record;
  return NULL;
}

// The word of the record that Text (a token after its prefix character)
// names, A-Z folded; NULL when it names none of them.
const CHAR16 *MatchOptionWord(const OptionRecord &Record, const CHAR16 *Text);
