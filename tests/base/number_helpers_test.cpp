/*
 * Checks the number helpers against tables of inputs: single-character digit values, decimal text
 * to an unsigned value, hex text to a 32-bit value with a success flag, and GUID text parsed into
 * an EFI_GUID. Each table case runs through both the Unicode and the ASCII variant, with the ASCII
 * text made by Narrow, so the two families are held to the same results. The GUID cases use the
 * platform fixture so that the entry and exit trace written to the simulated console can be
 * compared, including the reason given on failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/log.h"
#include "base/number_helpers.h"
#include "platform_fixture.h"

namespace {

// Keeps only the low byte of each UTF-16 unit; the tables in this file hold only ASCII text, so
// the narrowed string matches the Unicode one character for character.
std::string Narrow(const std::u16string &text) { return std::string(text.begin(), text.end()); }

TEST(NumberHelpers, CharacterValues) {
  EXPECT_EQ(AsciiDecimalCharToValue('7'), 7);
  EXPECT_EQ(AsciiDecimalCharToValue('a'), 0);
  EXPECT_EQ(UnicodeDecimalCharToValue(u'9'), 9);
  EXPECT_EQ(AsciiHexCharToValue('f'), 15);
  EXPECT_EQ(AsciiHexCharToValue('C'), 12);
  EXPECT_EQ(AsciiHexCharToValue('g'), 0);
  EXPECT_EQ(UnicodeHexCharToValue(u'A'), 10);
  EXPECT_EQ(UnicodeHexCharToValue(u'\uFF21'), 0);  // a wide letter A is no digit
}

TEST(NumberHelpers, DecimalTexts) {
  struct Case {
    std::u16string text;
    UINT32 value;
  } cases[] = {
      {u"12ab", 12}, {u"-5", 0}, {u" \t42", 42}, {u"", 0}, {u"4294967296", 0}, {u"4294967301", 5},
  };
  // Leading blanks are skipped and reading stops at the first non-digit; a sign is not a digit, so
  // "-5" gives 0. The last two cases show the value wraps modulo 2^32: 4294967296 is 2^32 and
  // reads as 0, and 4294967301 is 2^32 + 5 and reads as 5.
  for (const auto &c : cases) {
    EXPECT_EQ(UnicodeDecimalToUint(c.text.c_str()), c.value) << Narrow(c.text);
    EXPECT_EQ(AsciiDecimalToUint(Narrow(c.text).c_str()), c.value) << Narrow(c.text);
  }
  EXPECT_EQ(AsciiDecimalToUint(nullptr), 0u);
}

TEST(NumberHelpers, HexTexts) {
  struct Case {
    std::u16string text;
    bool ok;
    UINT32 value;
  } cases[] = {
      {u" 0x1F", true, 0x1F},  {u"1G", false, 0},     {u"", true, 0},
      {u"0X", true, 0},        {u"\tffFF", true, 0xFFFF}, {u"123456789", true, 0x23456789},
      {u"0x0x1", false, 0},    {u"1F ", false, 0},    {u"-1", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // A sentinel that a failing parse must leave untouched, so any write on failure shows up in
    // the next check.
    UINT32 value = 0xDEADBEEF;
    EXPECT_EQ(UnicodeHexToUint32(c.text.c_str(), &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 0xDEADBEEF);  // untouched on failure
    value = 0xDEADBEEF;
    EXPECT_EQ(AsciiHexToUint32(Narrow(c.text).c_str(), &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 0xDEADBEEF);
    // The value-only variants give the same number on success and 0 on failure, so they cannot
    // tell a failure from a parsed zero. "123456789" keeps only its last eight digits, because the
    // 32-bit value shifts the leading 1 out and leaves 0x23456789.
    EXPECT_EQ(UnicodeHexToValue(c.text.c_str()), c.value);
    EXPECT_EQ(AsciiHexToValue(Narrow(c.text).c_str()), c.value);
  }
  // A null output pointer is accepted for a valid text, while a null text fails.
  EXPECT_TRUE(AsciiHexToUint32("10", nullptr));
  EXPECT_FALSE(AsciiHexToUint32(nullptr, nullptr));
}

class GuidParser : public PlatformTest {
 protected:
  // The trace shows on the console, so the failure reasons can be read there.
  GuidParser() { SetLogSetting(0, 0, 1); }
};

TEST_F(GuidParser, ReadsAllFiveParts) {
  const CHAR16 text[] = u"382AF2BB-FFFF-ABCD-AAEE-CCE099338877";
  EFI_GUID guid = {};
  ASSERT_TRUE(ConvertGuidStringToStructure(text, &guid));
  EXPECT_EQ(guid.Data1, 0x382AF2BBu);
  EXPECT_EQ(guid.Data2, 0xFFFF);
  EXPECT_EQ(guid.Data3, 0xABCD);
  const UINT8 data4[8] = {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77};
  EXPECT_EQ(0, memcmp(guid.Data4, data4, 8));
  // Shows that the parser reads the five parts without writing terminators into the text.
  EXPECT_EQ(std::u16string(text), u"382AF2BB-FFFF-ABCD-AAEE-CCE099338877");  // not split in place
  EXPECT_EQ(Console(), "===> ConvertGuidStringToStructure\r\n<=== ConvertGuidStringToStructure\r\n");
}

TEST_F(GuidParser, FailsWithTheReasonOfTheFirstMissingPart) {
  struct Case {
    const char16_t *text;
    const char *reason;
  } cases[] = {
      {u"", "GUID data 1 format incorrect"},
      {u"1", "GUID data 2 format incorrect"},
      {u"1-2", "GUID data 3 format incorrect"},
      {u"1-2-3", "GUID data 4 format incorrect"},
      {u"1-2-3-AAE", "GUID data 4 format incorrect"},  // part 4 too short
      {u"1-2-3-AAEE", "GUID data 4 format incorrect"},
      {u"1-2-3-AAEE-CCE0993388", "GUID data 4 format incorrect"},  // part 5 too short
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reason);
    platform.Console().ClearTranscript();
    // Data1 starts at 1, so a parser that stored a partial result before failing would be caught.
    EFI_GUID guid = {1, 2, 3, {4}};
    EXPECT_FALSE(ConvertGuidStringToStructure(c.text, &guid));
    EXPECT_EQ(guid.Data1, 1u);  // untouched
    EXPECT_EQ(Console(), std::string("===> ConvertGuidStringToStructure\r\n<=== ConvertGuidStringToStructure (") +
                             c.reason + ")\r\n");
  }
  platform.Console().ClearTranscript();
  // With a null text the reason given is the null-input one, not a part number.
  EXPECT_FALSE(ConvertGuidStringToStructure(nullptr, nullptr));
  EXPECT_EQ(Console(),
            "===> ConvertGuidStringToStructure\r\n<=== ConvertGuidStringToStructure (Input buffer is NULL)\r\n");
}

}  // namespace
