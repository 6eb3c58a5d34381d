/*
 * Tests the ASCII and Unicode string helpers. They cover emptiness and length with null treated as
 * empty, bounded comparison in exact or case-folding mode, in-place case change and trimming,
 * narrowing with a size limit, text after a delimiter, and file base names. The helpers that
 * allocate run under the platform fixture, because their blocks are recorded in
 * TrackedAllocationList and each test frees what it received with FreeMemory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "platform_fixture.h"

namespace {

TEST(StringHelpers, EmptyAndLengthTreatNullAsEmpty) {
  EXPECT_TRUE(IsAsciiStringEmpty(nullptr));
  EXPECT_TRUE(IsAsciiStringEmpty(""));
  EXPECT_FALSE(IsAsciiStringEmpty(" "));
  EXPECT_TRUE(IsUnicodeStringEmpty(nullptr));
  EXPECT_TRUE(IsUnicodeStringEmpty(u""));
  EXPECT_EQ(GetAsciiStringLength(nullptr), 0u);
  EXPECT_EQ(GetAsciiStringLength("abc"), 3u);
  EXPECT_EQ(GetUnicodeStringLength(u"abcd"), 4u);
}

TEST(StringHelpers, CompareCountsTerminatorsAndFoldsOnlyAsciiLetters) {
  struct Case {
    UINT8 mode;
    const char16_t *a, *b;
    INT32 count;
    bool equal;
  } cases[] = {
      {2, u"Bios", u"bios", 5, true},
      {2, u"biosx", u"bios", 5, false},  // whole word: the terminator differs
      {2, u"biosx", u"bios", 4, true},   // prefix
      {1, u"Bios", u"bios", 5, false},   // exact
      {2, u"Bios", u"bios", -1, true},
      {2, u"bios", u"bio", -1, false},   // whole strings of different lengths
      {1, u"ab", u"ab", 40, true},       // count beyond both ends
      {2, u"\u00C4", u"\u00E4", 1, false},  // no folding outside A-Z
      {2, u"[", u"{", 1, false},
      {1, u"x", u"y", 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " count " << c.count);
    // Mode 1 compares exactly and mode 2 folds case. The count includes the terminator, so a count
    // of 5 on four-letter words also checks that both end there, and a negative count compares the
    // whole strings. Only A-Z fold, so '[' and '{', which differ by the same 20h as the letters,
    // stay unequal.
    EXPECT_EQ(CompareUnicodeStringN(c.mode, c.a, c.b, c.count), c.equal);
    std::string a(c.a, c.a + std::char_traits<char16_t>::length(c.a));
    std::string b(c.b, c.b + std::char_traits<char16_t>::length(c.b));
    EXPECT_EQ(CompareAsciiStringN(c.mode, a.c_str(), b.c_str(), c.count), c.equal);
  }
  EXPECT_FALSE(CompareAsciiStringN(2, nullptr, "a", 1));
}

TEST(StringHelpers, CaseAndTrimWorkInPlace) {
  CHAR8 text[] = "Ab-Z[\xC4]z";
  // The byte C4h and the punctuation are left as they are by both conversions; only A-Z and a-z
  // change.
  AsciiStrToLower(text);
  EXPECT_STREQ(text, "ab-z[\xC4]z");
  AsciiStrToUpper(text);
  EXPECT_STREQ(text, "AB-Z[\xC4]Z");

  struct Case {
    const char *in, *out;
  } cases[] = {
      {"\"\"value\"", "value"}, {"\"a\"b\"", "a\"b"}, {"\"\"\"", ""}, {"plain", "plain"}, {"", ""},
  };
  for (const auto &c : cases) {
    std::string text(c.in);
    // Trimming removes every leading and trailing run of the character but leaves inner ones, so
    // "\"a\"b\"" keeps its middle quote and a text made only of quotes becomes empty.
    TrimAsciiChar(text.data(), '"');
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
  CHAR8 blanks[] = "  a b  ";
  TrimAsciiChar(blanks, ' ');
  EXPECT_STREQ(blanks, "a b");
  TrimAsciiChar(nullptr, ' ');
}

TEST(StringHelpers, UnicodeToAsciiKeepsLowBytesWithinBothLimits) {
  CHAR8 out[1100];
  // Each unit keeps its low byte: U+00E9 gives E9h and U+4E2D gives 2Dh, the '-' byte.
  UnicodeToAscii(u"A\u00E9\u4E2DZ", out, sizeof(out));
  EXPECT_EQ(std::string(out), std::string("A\xE9\x2DZ"));

  std::u16string longText(1500, u'x');
  std::memset(out, '#', sizeof(out));
  UnicodeToAscii(longText.c_str(), out, sizeof(out));
  // The buffer holds 1100 bytes, yet the copy stops at 1024 characters, so the output is bounded
  // both by its size and by that limit.
  EXPECT_EQ(std::string(out), std::string(1024, 'x'));

  CHAR8 small[4] = {'#', '#', '#', '#'};
  // A size of 3 leaves room for two characters and the terminator; small[3] lies beyond the limit
  // and keeps its '#'.
  UnicodeToAscii(u"abcdef", small, 3);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(small[3], '#');
  // A null source leaves the output as it was.
  UnicodeToAscii(nullptr, small, 3);
  EXPECT_STREQ(small, "ab");
}

TEST(StringHelpers, TextAfterCharIsBoundedAndLeavesOutAloneOnFailure) {
  CHAR16 out[8] = u"keep";
  EXPECT_FALSE(GetTextAfterColon(u"-rt", out, 8));  // no colon
  EXPECT_EQ(std::u16string(out), u"keep");
  EXPECT_TRUE(GetTextAfterColon(u"-rt:5:6", out, 8));  // after the first colon
  EXPECT_EQ(std::u16string(out), u"5:6");
  EXPECT_TRUE(GetTextAfterEqualSign(u"-p=", out, 8));
  EXPECT_EQ(std::u16string(out), u"");
  // The capacity of 8 counts the terminator: seven characters fit, while eight fail and leave the
  // earlier output unchanged.
  EXPECT_TRUE(GetTextAfterChar(u"a=1234567", u'=', out, 8));  // exactly fills
  EXPECT_EQ(std::u16string(out), u"1234567");
  EXPECT_FALSE(GetTextAfterChar(u"a=12345678", u'=', out, 8));  // one too many
  EXPECT_EQ(std::u16string(out), u"1234567");
}

TEST(StringHelpers, FileBaseName) {
  struct Case {
    const char16_t *path, *base;
  } cases[] = {
      {u"fs0:\\tools\\Flash.Tool.efi", u"Flash"},
      {u"Flash.efi", u"Flash"},
      {u"\\dir.x\\name", u"name"},
      {u"dir\\", u""},
  };
  for (const auto &c : cases) {
    CHAR16 out[16] = {};
    // The base name is the part after the last backslash, up to the first dot after it. So
    // "Flash.Tool.efi" gives "Flash", and a dot in a directory name is ignored.
    EXPECT_TRUE(GetFileBaseName(c.path, out, 16));
    EXPECT_EQ(std::u16string(out), c.base);
  }
  CHAR16 out[4];
  // "long" needs five units with its terminator but out holds four, so the call fails.
  EXPECT_FALSE(GetFileBaseName(u"long.efi", out, 4));
  EXPECT_FALSE(GetFileBaseName(nullptr, out, 4));
}

using TrackedStrings = PlatformTest;

TEST_F(TrackedStrings, DuplicateIsATrackedCopy) {
  CHAR8 *copy = nullptr;
  ASSERT_TRUE(AsciiStrDup("platform", &copy));
  EXPECT_STREQ(copy, "platform");
  // The copy is the newest tracked block, and its size counts the terminator: 8 letters plus 1.
  EXPECT_EQ(TrackedAllocationList->Buffer, copy);
  EXPECT_EQ(TrackedAllocationList->Size, 9u);
  EXPECT_FALSE(AsciiStrDup(nullptr, &copy));
  FreeMemory(&copy);
}

TEST_F(TrackedStrings, ReplaceShrinksInPlaceAndGrowsIntoANewBlock) {
  CHAR8 text[] = "a\\nb";
  CHAR8 *pointer = text;
  // A replacement no longer than the pattern is done in the caller's buffer, and the work block
  // used on the way is freed before the call returns.
  EXPECT_EQ(ReplaceAsciiSubString(&pointer, "\\n", "\n"), 1u);
  EXPECT_EQ(pointer, text);
  EXPECT_STREQ(text, "a\nb");
  EXPECT_EQ(TrackedAllocationList, nullptr);  // the work block is freed

  CHAR8 grows[] = "x-y-z";
  pointer = grows;
  EXPECT_EQ(ReplaceAsciiSubString(&pointer, "-", "--"), 2u);
  // A longer replacement yields a new tracked block that the caller frees; the caller's original
  // buffer is not changed.
  EXPECT_NE(pointer, grows);
  EXPECT_STREQ(pointer, "x--y--z");
  EXPECT_STREQ(grows, "x-y-z");  // the old text is its owner's
  FreeMemory(&pointer);

  CHAR8 overlapping[] = "aaaa";
  pointer = overlapping;
  // Matches are taken left to right without overlap, so "aaaa" holds two "aa" matches and becomes
  // "bb".
  EXPECT_EQ(ReplaceAsciiSubString(&pointer, "aa", "b"), 2u);
  EXPECT_STREQ(overlapping, "bb");

  CHAR8 none[] = "abc";
  pointer = none;
  EXPECT_EQ(ReplaceAsciiSubString(&pointer, "x", "yy"), 0u);
  EXPECT_EQ(pointer, none);
  // An empty pattern replaces nothing and returns 0.
  EXPECT_EQ(ReplaceAsciiSubString(&pointer, "", "y"), 0u);
}

TEST_F(TrackedStrings, IniValueLosesItsQuotesAndGetsItsLineEnds) {
  // The surrounding quotes go and the escape pairs \r and \n become control characters; the result
  // is a tracked block for the caller to free.
  CHAR8 *value = ParseIniStringValue("\"Line 1\\r\\nLine 2\\n\"");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "Line 1\r\nLine 2\n");
  FreeMemory(&value);
  EXPECT_EQ(ParseIniStringValue(nullptr), nullptr);
}

}  // namespace
