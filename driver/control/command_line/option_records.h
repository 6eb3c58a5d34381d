// One record per option: what the CommandTable, the command filter, the
// secure-flash warning and the usage text each know of it. The CommandTable
// and the filter's option rows are built from these records; the parser's
// words and the usage rows are checked against them at compile time.
#pragma once

#include "control/command_line/command_table.h"
#include "firmware/layout/rom_region_types.h"
#include "uefi/base.h"

// A command-filter position: group and bit (bit FFh: none).
struct OptionPlace {
  UINT8 Group;
  UINT8 Bit;
};
inline constexpr UINT8 OPTION_NO_BIT = 0xFF;
inline constexpr OptionPlace OPTION_NO_PLACE = {0, OPTION_NO_BIT};

constexpr bool operator==(const OptionPlace &A, const OptionPlace &B) { return A.Group == B.Group && A.Bit == B.Bit; }

// What a given option stores beside its flag.
enum class OptionValue : UINT8 {
  None,           // the flag alone
  SkipRegion,     // the force-flash region type (RegionType)
  ForceType,      // -ft: the region type typed after it
  BiosRegion,     // -bios: the BIOS region selection
  AcBattery,      // -acb: the AC check off, the battery check on
  RangeUpdate,    // -e: offset, size and address
  ProtectArea,    // -pbi: the protected region type
  EdtData,        // -edt: one customize-data command
  EcFileName,     // -ecver:, -extec:
  NativeMeFileName,
  OemIdGuid,
  SmiRetry,       // -rt: tries and delay
  VerifyRetry,    // -vrt: write attempts
};

// Whether the option still works when the update goes through secure flash.
enum class SecureFlash : UINT8 {
  Works,
  NormalOnly,
  NormalOnlyButOemv,  // works on the OEMV platforms (PCI subsystem vendor)
};

struct OptionRecord {
  UINT8 Id;                // CommandId; CMD_END: no flag of its own
  const CHAR16 *Name;      // as the CommandTable and the secure-flash warning show it
  const CHAR16 *Words[2];  // the command-line words that give it, without '-' (NULL: none)
  OptionValue Value;
  UINT8 RegionType;        // SkipRegion: the type it force-flashes
  OptionPlace Filter;      // the command filter's bit of the option
  SecureFlash Secure;
  BOOLEAN HasUsageRow;     // the usage text explains it
  OptionPlace Usage;       // the usage row's filter position
};

namespace option_record_detail {
constexpr OptionPlace At(UINT8 Group, UINT8 Bit) { return {Group, Bit}; }

constexpr OptionRecord Flag(UINT8 Id, const CHAR16 *Name, const CHAR16 *Word, OptionPlace Filter, SecureFlash Secure,
                            BOOLEAN HasUsageRow, OptionValue Value = OptionValue::None) {
  return {Id, Name, {Word, NULL}, Value, 0, Filter, Secure, HasUsageRow, Filter};
}
constexpr OptionRecord Region(UINT8 Id, const CHAR16 *Name, const CHAR16 *Word, UINT8 Type, OptionPlace Filter) {
  return {Id, Name, {Word, NULL}, OptionValue::SkipRegion, Type, Filter, SecureFlash::NormalOnly, TRUE, Filter};
}
}  // namespace option_record_detail

// The options of the CommandTable in its order, then the options without a
// flag of their own that the filter or the usage text names.
inline constexpr OptionRecord kOptionRecords[] = {
    // clang-format off
    {CMD_HELP, u"-h", {u"h", u"?"}, OptionValue::None, 0, {6, 0}, SecureFlash::Works, TRUE, {6, 0}},
    option_record_detail::Flag(CMD_SAVE_ROM, u"-g", u"g", {6, 2}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_EXTRACT_FD, u"-extrfd", u"extrfd", OPTION_NO_PLACE, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_QUERY_PROTECT, u"-pq", u"pq", {6, 5}, SecureFlash::Works, TRUE),
    {CMD_QUERY_PRIVATE, u"-priv", {u"priv", u"ppriv"}, OptionValue::None, 0, OPTION_NO_PLACE, SecureFlash::Works, TRUE,
     OPTION_NO_PLACE},
    option_record_detail::Flag(CMD_QUERY_EXTERNAL, u"-pr", u"pr", {6, 6}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_QUERY_BVDT, u"-pi", u"pi", OPTION_NO_PLACE, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_QUERY_WHOLE, u"-pw", u"pw", OPTION_NO_PLACE, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_EC_VERSION, u"-ecver:", u"ecver:", OPTION_NO_PLACE, SecureFlash::Works, TRUE,
                               OptionValue::EcFileName),
    option_record_detail::Flag(CMD_CONFIRM, u"-u", u"u", {6, 3}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_DISABLE_ID, u"-di", u"di", OPTION_NO_PLACE, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_NO_AC_CHECK, u"-ac", u"ac", {4, 1}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_BATTERY_CHECK, u"-ab", u"ab", {4, 0}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_SKIP_MODEL_CHECK, u"-mc", u"mc", {4, 3}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_MFG, u"-mfg", u"mfg", {4, 6}, SecureFlash::Works, FALSE),
    option_record_detail::Flag(CMD_SKIP_SBP, u"-skipsbp", u"skipsbp", {4, 7}, SecureFlash::Works, FALSE),
    option_record_detail::Flag(CMD_SMI_RETRY, u"-rt:", u"rt:", OPTION_NO_PLACE, SecureFlash::Works, TRUE,
                               OptionValue::SmiRetry),
    option_record_detail::Flag(CMD_DISABLE_COMPARE, u"-dc", u"dc", {6, 7}, SecureFlash::NormalOnly, TRUE),
    option_record_detail::Flag(CMD_VERIFY_RETRY, u"-vrt:", u"vrt:", OPTION_NO_PLACE, SecureFlash::Works, TRUE,
                               OptionValue::VerifyRetry),
    option_record_detail::Flag(CMD_REBOOT, u"-r", u"r", {7, 1}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_SHUTDOWN, u"-s", u"s", {7, 2}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_NO_REBOOT, u"-n", u"n", {7, 0}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_REGION_DESC, u"-desc", u"desc", {2, 3}, SecureFlash::NormalOnly, TRUE),
    option_record_detail::Flag(CMD_REGION_GBE, u"-gbe", u"gbe", {2, 1}, SecureFlash::NormalOnly, TRUE),
    option_record_detail::Flag(CMD_REGION_ME, u"-me", u"me", {2, 2}, SecureFlash::NormalOnly, TRUE),
    option_record_detail::Flag(CMD_REGION_BIOS, u"-bios", u"bios", {2, 0}, SecureFlash::NormalOnly, TRUE,
                               OptionValue::BiosRegion),
    option_record_detail::Flag(CMD_REGION_PDR, u"-pdr", u"pdr", {2, 4}, SecureFlash::NormalOnly, TRUE),
    // The EC descriptor region: the same word as the EC update (53h), whose
    // filter bit decides for both.
    option_record_detail::Flag(CMD_REGION_EC, u"-ec", u"ec", OPTION_NO_PLACE, SecureFlash::NormalOnly, FALSE),
    option_record_detail::Flag(CMD_UPDATE_FACTORY, u"-ufc", u"ufc", {1, 6}, SecureFlash::NormalOnly, FALSE),
    option_record_detail::Flag(CMD_UPDATE_NVS, u"-unvs", u"unvs", {1, 5}, SecureFlash::NormalOnlyButOemv, FALSE),
    option_record_detail::Flag(CMD_EC_ONLY_BIOS, u"-eob", u"eob", {3, 5}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_EC_WITH_BIOS, u"-ecb", u"ecb", {3, 3}, SecureFlash::Works, FALSE),
    option_record_detail::Flag(CMD_EC_BIOS_PERCENT, u"-ecbp", u"ecbp", {3, 4}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_EC_CRISIS, u"-ec_crisis", u"ec_crisis", OPTION_NO_PLACE, SecureFlash::Works, FALSE),
    option_record_detail::Flag(CMD_FORCE_ALL, u"-all", u"all", {0, 0}, SecureFlash::Works, TRUE),
    option_record_detail::Flag(CMD_FORCE_ALP, u"-alp", u"alp", {1, 7}, SecureFlash::NormalOnlyButOemv, FALSE),
    option_record_detail::Flag(CMD_FORCE_TYPE, u"-ft:", u"ft:", {1, 1}, SecureFlash::Works, TRUE,
                               OptionValue::ForceType),
    option_record_detail::Region(CMD_FORCE_PEI, u"-b", u"b", ROM_REGION_PEI, {0, 1}),
    option_record_detail::Region(CMD_FORCE_DXE, u"-fd", u"fd", ROM_REGION_DXE, {0, 4}),
    option_record_detail::Region(CMD_FORCE_EC, u"-fe", u"fe", ROM_REGION_EC, {0, 5}),
    option_record_detail::Region(CMD_FORCE_LOGO, u"-fl", u"fl", ROM_REGION_LOGO, {0, 6}),
    option_record_detail::Region(CMD_FORCE_MICROCODE, u"-fm", u"fm", ROM_REGION_MICROCODE, {0, 2}),
    option_record_detail::Region(CMD_FORCE_OEM_NVS, u"-fn", u"fn", ROM_REGION_OEM_NVS, {1, 0}),
    option_record_detail::Region(CMD_FORCE_PASSWORD, u"-fp", u"fp", ROM_REGION_PASSWORD, {0, 7}),
    option_record_detail::Region(CMD_FORCE_VARIABLE, u"-fv", u"fv", ROM_REGION_VARIABLE, {0, 3}),
    // The filter has no bit for -edt; its usage row sits under 1.4.
    {CMD_EDT, u"-edt", {u"edt", NULL}, OptionValue::EdtData, 0, OPTION_NO_PLACE, SecureFlash::Works, TRUE, {1, 4}},
    option_record_detail::Flag(CMD_NATIVE_ME, u"-nativeme:", u"nativeme:", OPTION_NO_PLACE, SecureFlash::Works, TRUE,
                               OptionValue::NativeMeFileName),
    option_record_detail::Flag(CMD_EXTERNAL_EC, u"-extec:", u"extec:", OPTION_NO_PLACE, SecureFlash::Works, TRUE,
                               OptionValue::EcFileName),
    option_record_detail::Flag(CMD_EC, u"-ec", u"ec", {3, 1}, SecureFlash::Works, FALSE),
    option_record_detail::Flag(CMD_EC_PERCENT, u"-ecp", u"ecp", {3, 2}, SecureFlash::Works, TRUE),
    // Set only by the override command.
    option_record_detail::Flag(CMD_FORCE_TYPE_OVERRIDE, u"-forcetype", NULL, OPTION_NO_PLACE, SecureFlash::Works,
                               FALSE),
    option_record_detail::Flag(CMD_FORCE_IT, u"-forceit", u"forceit", OPTION_NO_PLACE, SecureFlash::Works, FALSE),
    option_record_detail::Flag(CMD_NO_PAUSE, u"-nopause", u"nopause", OPTION_NO_PLACE, SecureFlash::Works, FALSE),
    // Without a flag of their own.
    option_record_detail::Flag(CMD_END, u"-acb", u"acb", {4, 2}, SecureFlash::Works, TRUE, OptionValue::AcBattery),
    // The usage row of -e: has no filter bit; the filter's is 1.3.
    {CMD_END, u"-e:", {u"e:", NULL}, OptionValue::RangeUpdate, 0, {1, 3}, SecureFlash::Works, TRUE, OPTION_NO_PLACE},
    option_record_detail::Flag(CMD_END, u"-pbi:", u"pbi:", {1, 2}, SecureFlash::Works, TRUE, OptionValue::ProtectArea),
    option_record_detail::Flag(CMD_END, u"-oemid:", u"oemid:", OPTION_NO_PLACE, SecureFlash::Works, TRUE,
                               OptionValue::OemIdGuid),
    // clang-format on
};

inline constexpr UINTN kOptionRecordCount = sizeof(kOptionRecords) / sizeof(kOptionRecords[0]);

// The record of a CommandTable id; NULL for none.
constexpr const OptionRecord *FindOptionRecord(UINT8 Id) {
  for (const OptionRecord &Record : kOptionRecords)
    if (Record.Id == Id) return &Record;
  return NULL;
}

// Compile-time text helpers for the tables built from or checked against the
// records.
namespace option_record_text {
constexpr CHAR16 Lower(CHAR16 C) { return C >= u'A' && C <= u'Z' ? static_cast<CHAR16>(C - u'A' + u'a') : C; }

constexpr bool Equal(const CHAR16 *A, const CHAR16 *B) {
  if (A == NULL || B == NULL) return A == B;
  UINTN i = 0;
  for (; A[i] != 0 && B[i] != 0; ++i)
    if (A[i] != B[i]) return false;
  return A[i] == B[i];
}

constexpr UINTN Length(const CHAR16 *Text) {
  UINTN i = 0;
  while (Text[i] != 0) ++i;
  return i;
}

// TRUE when Text begins with Name and the name ends there: what follows is
// not another letter of an option word.
constexpr bool NamesOption(const CHAR16 *Text, const CHAR16 *Name) {
  const UINTN N = Length(Name);
  for (UINTN i = 0; i < N; ++i)
    if (Text[i] != Name[i]) return false;
  if (Name[N - 1] == u':') return true;
  const CHAR16 Next = Text[N];
  return !((Next >= u'a' && Next <= u'z') || Next == u'_');
}

constexpr bool HasWord(const OptionRecord &Record, const CHAR16 *Word) {
  for (const CHAR16 *Own : Record.Words)
    if (Own != NULL && Equal(Own, Word)) return true;
  return false;
}
}  // namespace option_record_text
