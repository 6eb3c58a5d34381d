// The two version rules, the default one and the one of a format text, as
// one table of comparisons.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "control/checks/version_compare.h"

namespace {

// Short aliases for the result codes, so each table row fits on a line or two.
constexpr UINT8 SAME = VERSION_SAME, NEWER = VERSION_NEWER, OLDER = VERSION_OLDER, BAD = VERSION_FORMAT_INVALID;

// "1.1.1...": Count pieces, a dot between them.
std::string ManyPieces(const std::string &piece, int count) {
  // ManyPieces("1", 3) gives "1.1.1": the first piece, then count minus one more, each after a
  // dot.
  std::string text = piece;
  for (int i = 1; i < count; ++i) text += "." + piece;
  return text;
}

// A null format chooses BiosVerCmp, the default rule. Any other format is compared by
// BiosVerFmtCmp.
struct VersionCase {
  const char *name;
  const char *format;  // nullptr: the default rule
  std::string newVersion;
  std::string current;
  UINT8 result;
};
void PrintTo(const VersionCase &c, std::ostream *out) { *out << c.name; }

// With the default rule, "1.10" against "1.9" is newer because the pieces are numbers and 10 > 9.
// Yet "10000" against "9000" is older, because five digits go past the four-digit width and are
// compared as text, where '1' < '9'.
const VersionCase kVersionRuleCases[] = {
    // Default rule: numbers between dots, at least four digits each.
    {"Equal", nullptr, "1.05", "1.05", SAME},
    {"NewerByNumberNotByText", nullptr, "1.10", "1.9", NEWER},
    {"Older", nullptr, "1.04", "1.05", OLDER},
    {"ShorterSortsFirst", nullptr, "1.2", "1.2.0", OLDER},
    {"LettersDropped", nullptr, "V1.05", "1.05", SAME},
    {"TrailingLettersDropped", nullptr, "1.05A", "1.05B", SAME},
    {"EmptyPiecesVanish", nullptr, "1..2", "1.2", SAME},
    {"PieceReadUpToItsFirstNonDigit", nullptr, "1-2", "1", SAME},
    {"BlanksAroundPieces", nullptr, " 1 . 2 ", "1.2", SAME},
    {"FiveDigitsComparedAsText", nullptr, "10000", "9000", OLDER},
    {"NotAvailableReadsAsZero", nullptr, "N/A", "0", SAME},
    {"OtherSeparatorIsPartOfThePiece", nullptr, "1_05", "1.05", OLDER},
    {"LongVersionsStayBounded", nullptr, std::string(300, '7'), std::string(300, '7'), SAME},
    {"ManyPiecesFitTheRebuiltText", nullptr, ManyPieces("1", 127), ManyPieces("1", 126) + ".0", NEWER},
    // Format rule.
    {"FormatNewer", "NN.NN", "01.05", "01.04", NEWER},
    {"FormatTooShort", "NN.NN", "1.05", "01.04", BAD},
    {"FormatCurrentTooLong", "NN.NN", "01.05", "01.045", BAD},
    {"XIgnoresPositions", "XXNN", "AB12", "CD12", SAME},
    {"TIgnoresCase", "TT.NN", "ab.01", "AB.01", SAME},
    {"NIsExact", "NN.NN", "ab.01", "AB.01", NEWER},
    {"TrailingDIsOptional", "NND", "123", "12", NEWER},
    {"TrailingDAcceptsTwo", "NND", "12", "12", SAME},
    {"TrailingDRefusesFour", "NND", "1234", "12", BAD},
    {"LeadingDRunComparesTheTail", "DDNN", "XY12", "12", SAME},
    {"LeadingDRunOlder", "DDNN", "ZZ11", "AA12", OLDER},
    {"DInTheMiddle", "NDN", "123", "123", BAD},
    {"UnknownCharacter", "NZ", "12", "12", BAD},
    {"LowerCaseFormatCharacter", "nn", "12", "12", BAD},
    {"AllDComparesWhole", "DDDD", "1234", "1233", NEWER},
    {"AllDUpToItsLength", "DDDD", "12345", "1233", BAD},
};

// Each row of kVersionRuleCases runs as its own parameterized test.
class VersionRule : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionRule, ComparesNewWithCurrent) {
  const VersionCase &c = GetParam();
  if (c.format == nullptr) {
    EXPECT_EQ(BiosVerCmp(c.newVersion.c_str(), c.current.c_str()), c.result);
  } else {
    // The format is copied into a zeroed 256-byte CHAR8 buffer and passed as that, not as the
    // literal. snprintf would cut a longer format at 255 characters.
    CHAR8 format[256] = {};
    std::snprintf(format, sizeof(format), "%s", c.format);
    EXPECT_EQ(BiosVerFmtCmp(format, c.newVersion.c_str(), c.current.c_str()), c.result);
  }
}

// Each test is named after its case's name, so the names in the table must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Table, VersionRule, ::testing::ValuesIn(kVersionRuleCases),
                         [](const ::testing::TestParamInfo<VersionCase> &info) { return info.param.name; });

}  // namespace
