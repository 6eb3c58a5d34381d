// One argument vector per case: the result of ProcessArgument, the options
// set in the CommandTable, the image file name, what the console shows, and
// the values the options stored. The test main puts the table back as after
// a driver load before each case.
#include <gmock/gmock.h>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "control/command_line/argument_parser.h"
#include "control/command_line/command_table.h"
#include "control/command_line/option_values.h"
#include "control/options/fd_extraction.h"
#include "control/options/address_range_option.h"
#include "control/options/region_options.h"
#include "control/options/retry_options.h"
#include "control/config/override_variables.h"
#include "driver_fixture.h"
#include "firmware/platform/bios_parameters.h"
#include "firmware/components/customize_data.h"
#include "firmware/update/protect_area_flash.h"
#include "firmware/layout/rom_region_types.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The image file name and command text buffers, narrowed to plain strings after ProcessArgument
// has filled them, handed to a case's check callback.
struct ParseOutcome {
  std::string fileName;
  std::string commandText;
};

// One row of the table: the arguments that follow the program name, which the fixture prepends,
// and what the parse must leave behind. Parses compares every field except name, which only names
// the test.
struct ArgumentCase {
  const char *name;
  std::vector<std::u16string> arguments;
  bool result;
  std::set<UINT8> given;   // exactly the options whose Given is 1 afterwards
  std::string fileName;    // image file name taken ("" none)
  std::string error;       // console text expected ("" means no error at all)
  // Stays null for rows that need no extra checks, and Parses calls it only when it is set.
  std::function<void(const ParseOutcome &)> check = nullptr;
};

// Builds values at the length limits, e.g. an -extec: value of 127 characters is taken and one of
// 128 is refused.
std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// Collects each index 0 to 255 whose SkipRegionTypes entry is exactly 1, so a case compares the
// whole set and catches any extra type being marked, e.g. -ft:1C with -FT:0x10 must give exactly
// {0x1C, 0x10}.
std::set<int> SkippedTypes() {
  std::set<int> types;
  for (int t = 0; t < 256; ++t)
    if (SkipRegionTypes[t] == 1) types.insert(t);
  return types;
}

// Repeats one argument to reach the joined-text limit: each "-nopause" joins as a blank plus 8
// characters, so 56 copies give 504 characters and are taken, while 60 copies give 540 and are
// refused.
std::vector<std::u16string> ManyArguments(const std::u16string &argument, size_t count) {
  return std::vector<std::u16string>(count, argument);
}

// Error is matched as a substring of the console, while given must match exactly. Some rows depend
// on argument order: "-ac -acb" leaves only 0x14 given, but "-acb -ac" leaves both 0x13 and 0x14.
const ArgumentCase kCases[] = {
    {"FileNameFirstThenOptions", {u"BIOS.BIN", u"-ALL", u"/nopause"}, true, {0x30, 0xF2}, "BIOS.BIN", "",
     [](const ParseOutcome &o) { EXPECT_EQ(o.commandText, " -ALL /nopause"); }},
    {"FileNameAfterAnOptionIsRefused", {u"-all", u"BIOS.BIN"}, false, {0x30}, "",
     "Error command: BIOS.BIN (Invalid command)\r\n"},
    {"WordWithoutPrefixAfterFileName", {u"BIOS.BIN", u"all"}, false, {}, "BIOS.BIN",
     "Error command: all (Invalid command)\r\n"},
    {"NoArgumentsAtAll", {}, true, {}, "", "",
     [](const ParseOutcome &o) {
       // With no arguments the joined text stays empty and no command line is saved.
       EXPECT_EQ(o.commandText, "");
       // Starts at 1 so the check below proves GetSavedCommandLine writes 0 rather than leaving
       // the value alone.
       UINT32 size = 1;
       EXPECT_EQ(GetSavedCommandLine(&size), nullptr);
       EXPECT_EQ(size, 0u);
     }},
    {"FileNameAlone", {u"BIOS.BIN"}, true, {}, "BIOS.BIN", "",
     [](const ParseOutcome &o) { EXPECT_EQ(o.commandText, ""); }},
    {"UnknownGroup", {u"-zap"}, false, {}, "", "Error command: -zap (Invalid command)\r\n"},
    {"UnknownWordInKnownGroup", {u"-ax"}, false, {}, "", "Error command: -ax (Invalid command)\r\n"},
    {"ExactWordEcx", {u"-ecx"}, false, {}, "", "Error command: -ecx (Invalid command)\r\n"},
    {"ExactWordBios2", {u"-bios2"}, false, {}, "", "Error command: -bios2 (Invalid command)\r\n"},
    {"ExactWordPwdWithoutColon", {u"-pwdx"}, false, {}, "", "Error command: -pwdx (Invalid command)\r\n"},
    {"PrefixAlone", {u"-"}, false, {}, "", "Error command: - (Invalid command)\r\n"},
    {"ForcetypeRefusedOnCommandLine", {u"-forcetype"}, false, {}, "",
     "Error command: -forcetype (Invalid command)\r\n"},
    {"EcSetsBothRows", {u"-ec"}, true, {0x53, 0x25}, "", ""},
    {"EcWordsTriedInOrder", {u"-ecp", u"-ecb", u"-ecbp", u"-ec_crisis", u"-eob"}, true,
     {0x54, 0x29, 0x2A, 0x2B, 0x28}, "", ""},
    {"SlashAndUpperCase", {u"/BIOS", u"/H"}, true, {0x23, 0x00}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(IsBiosRegionCommand(), 1); }},
    {"QuestionMarkIsHelp", {u"-?"}, true, {0x00}, "", ""},
    {"FlagOptions",
     {u"-g", u"-pq", u"-ppriv", u"-pr", u"-pi", u"-pw", u"-u", u"-di", u"-ab", u"-mc", u"-mfg", u"-skipsbp",
      u"-dc", u"-r", u"-s", u"-n", u"-desc", u"-gbe", u"-me", u"-pdr", u"-ufc", u"-unvs", u"-all", u"-alp",
      u"-forceit", u"-nopause"},
     true,
     {0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x12, 0x14, 0x15, 0x16, 0x17, 0x19, 0x1D, 0x1E, 0x1F, 0x20,
      0x21, 0x22, 0x24, 0x26, 0x27, 0x30, 0x31, 0xF1, 0xF2},
     "", ""},
    {"PrivAlsoSpelledPpriv", {u"-priv"}, true, {0x04}, "", ""},
    {"AcbAfterAc", {u"-ac", u"-acb"}, true, {0x14}, "", ""},
    {"AcAfterAcb", {u"-acb", u"-ac"}, true, {0x13, 0x14}, "", ""},
    {"ForceFlashRegionOptions", {u"-b", u"-fm", u"-fv", u"-fd", u"-fe", u"-fl", u"-fp", u"-fn"}, true,
     {0x33, 0x37, 0x3A, 0x34, 0x35, 0x36, 0x39, 0x38}, "", "",
     [](const ParseOutcome &) {
       // Together the eight force-region options mark these eight region types, and the comparison
       // with the whole set ensures no other type is marked.
       EXPECT_EQ(SkippedTypes(), (std::set<int>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x0F, 0x10}));
     }},
    {"ForceTypeHex", {u"-ft:1C", u"-FT:0x10"}, true, {0x32}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(SkippedTypes(), (std::set<int>{0x1C, 0x10})); }},
    {"ForceTypeNotHex", {u"-ft:XY"}, false, {}, "", "Error command: -ft:XY (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_TRUE(SkippedTypes().empty()); }},
    {"ForceTypePrivateRegion", {u"-ft:FE"}, false, {}, "", "Error command: -ft:FE (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_TRUE(SkippedTypes().empty()); }},
    {"ForceTypeEndMarker", {u"-ft:FF"}, false, {}, "", "Error command: -ft:FF (Invalid command)\r\n"},
    {"ForceTypeEmpty", {u"-ft:"}, false, {}, "", "Error command: -ft: (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_TRUE(SkippedTypes().empty()); }},
    {"ForceTypeAboveByte", {u"-ft:110"}, false, {}, "", "Error command: -ft:110 (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_TRUE(SkippedTypes().empty()); }},
    {"OemIdGood", {u"-oemid:382AF2BB-FFFF-ABCD-AAEE-CCE099338877"}, true, {}, "", "",
     [](const ParseOutcome &) {
       // The text groups map onto the GUID fields: 382AF2BB is the 32-bit field, FFFF and ABCD the
       // two 16-bit fields, and AAEE plus CCE099338877 are split into the eight trailing bytes,
       // two hex digits each.
       const EFI_GUID expected = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};
       // A malformed value such as "1-2-3", in the following row, must leave the GUID all zero and
       // refuse the line.
       EXPECT_TRUE(*GetOemIdGuid() == expected);
     }},
    {"OemIdWithMissingParts", {u"-oemid:1-2-3"}, false, {}, "", "Error command: -oemid:1-2-3 (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_TRUE(*GetOemIdGuid() == EFI_GUID{}); }},
    {"EcVersionFile", {u"-ecver:EC.BIN"}, true, {0x09}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetExternalEcFileName()), "EC.BIN"); }},
    {"ExternalEcFileSharesTheField", {u"-ecver:OLD.BIN", u"-extec:EC2.BIN"}, true, {0x09, 0x52}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetExternalEcFileName()), "EC2.BIN"); }},
    {"NativeMeWithoutImage", {u"-nativeme:ME.BIN"}, true, {0x51}, "", "",
     [](const ParseOutcome &) {
       // A -nativeme value given without an image file makes the run native-ME-only; the next row
       // shows that giving an image file turns this off.
       EXPECT_EQ(Narrow(GetNativeMeFileName()), "ME.BIN");
       EXPECT_TRUE(IsNativeMeOnlyCommandLine());
     }},
    {"NativeMeWithImage", {u"BIOS.BIN", u"-nativeme:ME.BIN"}, true, {0x51}, "BIOS.BIN", "",
     [](const ParseOutcome &) { EXPECT_FALSE(IsNativeMeOnlyCommandLine()); }},
    {"FileValueOfFullLength", {u"-extec:" + Repeat(u'e', 127)}, true, {0x52}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetExternalEcFileName()), std::string(127, 'e')); }},
    {"FileValueTooLong", {u"-extec:" + Repeat(u'e', 128)}, false, {}, "", "(Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetExternalEcFileName()), ""); }},
    {"NativeMeValueTooLong", {u"-nativeme:" + Repeat(u'm', 128)}, false, {}, "", "(Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetNativeMeFileName()), ""); }},
    {"PasswordOfFullLength", {u"-p=" + Repeat(u'k', 255)}, true, {}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetPasswordArgument()), std::string(255, 'k')); }},
    {"PasswordTooLong", {u"-p=" + Repeat(u'k', 256)}, false, {}, "",
     "Error command: -p=" + std::string(256, '*') + " (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_EQ(Narrow(GetPasswordArgument()), ""); }},
    {"PwdPasswordTooLong", {u"-pwd:" + Repeat(u'k', 256)}, false, {}, "",
     "Error command: -pwd:" + std::string(256, '*') + " (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_EQ(std::string(GetPwdCommandPassword()), ""); }},
    {"Passwords", {u"-p=Secret1", u"-PWD:hunter2"}, true, {}, "", "",
     [](const ParseOutcome &) {
       // A -p= value is kept both as wide text and as ASCII, and the upper-case -PWD: spelling
       // stores its value separately.
       EXPECT_EQ(Narrow(GetPasswordArgument()), "Secret1");
       EXPECT_EQ(std::string(GetAsciiPasswordFromCommand()), "Secret1");
       EXPECT_EQ(std::string(GetPwdCommandPassword()), "hunter2");
     }},
    {"ImageFileNameOfFullLength", {Repeat(u'f', 127)}, true, {}, std::string(127, 'f'), ""},
    {"ImageFileNameTooLong", {Repeat(u'f', 128)}, false, {}, "", "(Invalid command)\r\n"},
    {"JoinedTextTooLong", ManyArguments(u"-nopause", 60), false, {}, "", "Error command: -nopause (Invalid command)\r\n",
     [](const ParseOutcome &o) { EXPECT_EQ(o.commandText, ""); }},
    {"JoinedTextOfFullLength", ManyArguments(u"-nopause", 56), true, {0xF2}, "", "",
     [](const ParseOutcome &o) { EXPECT_EQ(o.commandText.size(), 56u * 9); }},
    {"RangeUpdate", {u"-e:0,1000,FFF00000"}, true, {}, "", "",
     [](const ParseOutcome &) {
       // ASSERT stops the test before the range is read when -e: was not taken. The three fields
       // are hex: 0 offset, 0x1000 size, 0xFFF00000 address. With only two fields, as in the next
       // row, the line is still accepted but IsCommandE stays 0.
       ASSERT_EQ(IsCommandE(), 1);
       EXPECT_EQ(GetCommandERange()->FileOffset, 0u);
       EXPECT_EQ(GetCommandERange()->Size, 0x1000u);
       EXPECT_EQ(GetCommandERange()->FlashAddress, 0xFFF00000u);
     }},
    {"RangeUpdateWithOneComma", {u"-e:0,10000"}, true, {}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(IsCommandE(), 0); }},
    {"CustomizeData", {u"-edt4s:ABC", u"-EDTAdw:12345678"}, true, {0x50}, "", "",
     [](const ParseOutcome &) {
       // ASSERT on the count comes before indexing. Each entry is stored without its prefix and
       // lower-cased, so "-EDTAdw:12345678" becomes "edtadw:12345678", and a tenth -edt option is
       // refused while the first nine are kept.
       ASSERT_EQ(GetEdtCommandCount(), 2u);
       EXPECT_EQ(Narrow(GetEdtCommand(0)), "edt4s:ABC");
       EXPECT_EQ(Narrow(GetEdtCommand(1)), "edtadw:12345678");
     }},
    {"CustomizeDataTypeCode", {u"-edtDf:x.bin"}, false, {}, "",
     "Warning - Type code error. (0x4-0xC)\r\n"},
    {"CustomizeDataFormatCode", {u"-edt4x:1"}, false, {}, "", "Warning - Format code error.\r\n"},
    {"CustomizeDataTooShort", {u"-edt4"}, false, {}, "", "Error command: -edt4 (Invalid command)\r\n"},
    {"CustomizeDataTenthRefused", ManyArguments(u"-edt5s:x", 10), false, {0x50}, "",
     "Error command: -edt5s:x (Invalid command)\r\n",
     [](const ParseOutcome &) { EXPECT_EQ(GetEdtCommandCount(), 9u); }},
    {"RetryOptions", {u"-rt:3,500", u"-vrt:7"}, true, {0x18, 0x1A}, "", "",
     [](const ParseOutcome &) {
       // Each stored attempt count is one more than the number given: -rt:3,500 gives 4 and -vrt:7
       // gives 8.
       EXPECT_EQ(GetSmiAttemptCount(), 4u);
       EXPECT_EQ(GetVerifyAttemptCount(), 8u);
     }},
    {"ProtectArea", {u"-pbi:10"}, true, {}, "", "",
     [](const ParseOutcome &) {
       // The -pbi: value is read as hex, so 10 gives 0x10; a non-hex value such as XY still parses
       // but stores 0.
       EXPECT_EQ(IsPbiCommand(), 1);
       EXPECT_EQ(GetProtectAreaTypeOption(), 0x10);
     }},
    {"ProtectAreaNotHexGivesZero", {u"-pbi:XY"}, true, {}, "", "",
     [](const ParseOutcome &) { EXPECT_EQ(GetProtectAreaTypeOption(), 0x00); }},
    {"OemCus", {u"-OemCus", u"cus01"}, true, {}, "", "",
     [](const ParseOutcome &o) {
       // -OemCus takes the next argument as its value. Only " -OemCus" joins the command text, and
       // the value is upper-cased and ended with '#', so cus01 becomes "CUS01#".
       EXPECT_EQ(o.commandText, " -OemCus");
       EXPECT_EQ(std::string(reinterpret_cast<const char *>(GetBiosParameterList())), "CUS01#");
     }},
    {"OemCusWithoutPrefix", {u"-OemCus", u"ABC"}, false, {}, "",
     "    Error:\r\n    Invalid parameter \"ABC\".\r\n    The parameter have to with prefix \"CUS\".\r\n"},
    {"OemCusWithoutValue", {u"-all", u"/oemcus"}, false, {}, "", "    Invalid parameter \"\".\r\n"},
    {"ExtractFdDirectory", {u"-extrfd", u"OUT\\"}, true, {0x02}, "", "",
     [](const ParseOutcome &o) {
       // -extrfd takes the following argument as the directory, with its trailing backslash
       // dropped, so "OUT\" becomes "OUT". When the next word carries an option prefix, the next
       // row shows it is parsed as an option instead.
       EXPECT_EQ(o.commandText, " -extrfd");
       EXPECT_EQ(Narrow(GetExtractFdDirectory()), "OUT");
     }},
    {"ExtractFdFollowedByOption", {u"-extrFD", u"-all"}, true, {0x02, 0x30}, "", "",
     [](const ParseOutcome &o) { EXPECT_EQ(o.commandText, " -extrFD -all"); }},
    {"LogOptionsAccepted", {u"-dbg", u"/SDBG"}, true, {}, "", ""},
};

class ArgumentTable : public DriverFixture, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentTable, Parses) {
  const ArgumentCase &c = GetParam();
  // The fixture puts the program name first, so ProcessArgument sees the case's arguments from the
  // second slot on.
  SetArguments(c.arguments);
  // Zeroed so that a buffer the parse never writes reads back as an empty string.
  CHAR16 fileName[IMAGE_FILE_NAME_CHARS] = {};
  CHAR16 commandText[COMMAND_TEXT_CHARS] = {};

  EXPECT_EQ(ProcessArgument(fileName, commandText), c.result ? TRUE : FALSE);

  EXPECT_EQ(GivenOptions(), c.given);
  EXPECT_EQ(Narrow(fileName), c.fileName);
  // The image-file flag must agree with whether a name was kept, e.g. a file name after an option
  // is refused, so the flag stays 0.
  EXPECT_EQ(IsImageFileGiven(), c.fileName.empty() ? 0 : 1);
  const std::string console = Console();
  // An empty expected error requires the console to hold neither "Error" nor "Warning". Otherwise
  // the error text and the banner must both appear.
  if (c.error.empty()) {
    EXPECT_THAT(console, Not(HasSubstr("Error"))) << console;
    EXPECT_THAT(console, Not(HasSubstr("Warning"))) << console;
  } else {
    EXPECT_THAT(console, HasSubstr(c.error)) << console;
    // Every refusal of the command line comes after the banner.
    EXPECT_THAT(console, HasSubstr("KESTRO")) << console;
  }
  // Runs last, on narrowed copies, after all common checks have been made.
  if (c.check) c.check(ParseOutcome{Narrow(fileName), Narrow(commandText)});
}

// Each row's name becomes the test name, so names must be unique and usable as test-name
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ArgumentTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ArgumentCase> &info) { return info.param.name; });

}  // namespace
}  // namespace command_line_test
