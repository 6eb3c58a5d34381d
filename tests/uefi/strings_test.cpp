/*
 * Runs each table of string cases through the UTF-16 functions and the ASCII functions alike,
 * using two traits types that give both sets the same names. Text turns an ASCII literal into a
 * string of either width, byte by byte. The typed tests cover lengths, comparison, bounded copying
 * and concatenation with their statuses, search and number parsing. The tests at the end cover
 * case folding and width conversion, which each exist in one width only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "uefi/strings.h"

namespace {

template <typename C>
std::basic_string<C> Text(const char *s) {
  std::basic_string<C> text;
  // Going through unsigned char turns "\xe9" into 0xE9 rather than a sign-extended value for
  // CHAR16.
  for (const char *p = s; *p != 0; ++p) text.push_back(static_cast<C>(static_cast<unsigned char>(*p)));
  return text;
}

// Both widths behind one name, so each table runs through both.
struct Wide {
  using Char = CHAR16;
  static UINTN Len(const Char *s) { return StrLen(s); }
  static UINTN NLen(const Char *s, UINTN n) { return StrnLenS(s, n); }
  static UINTN Size(const Char *s) { return StrSize(s); }
  static INTN Cmp(const Char *a, const Char *b) { return StrCmp(a, b); }
  static INTN NCmp(const Char *a, const Char *b, UINTN n) { return StrnCmp(a, b, n); }
  static EFI_STATUS Cpy(Char *d, UINTN m, const Char *s) { return StrCpyS(d, m, s); }
  static EFI_STATUS NCpy(Char *d, UINTN m, const Char *s, UINTN n) { return StrnCpyS(d, m, s, n); }
  static EFI_STATUS Cat(Char *d, UINTN m, const Char *s) { return StrCatS(d, m, s); }
  static EFI_STATUS NCat(Char *d, UINTN m, const Char *s, UINTN n) { return StrnCatS(d, m, s, n); }
  static Char *Find(const Char *s, const Char *p) { return StrStr(s, p); }
  static UINTN Dec(const Char *s) { return StrDecimalToUintn(s); }
  static UINT64 Dec64(const Char *s) { return StrDecimalToUint64(s); }
  static UINTN Hex(const Char *s) { return StrHexToUintn(s); }
  static UINT64 Hex64(const Char *s) { return StrHexToUint64(s); }
};

struct Narrow {
  using Char = CHAR8;
  static UINTN Len(const Char *s) { return AsciiStrLen(s); }
  static UINTN NLen(const Char *s, UINTN n) { return AsciiStrnLenS(s, n); }
  static UINTN Size(const Char *s) { return AsciiStrSize(s); }
  static INTN Cmp(const Char *a, const Char *b) { return AsciiStrCmp(a, b); }
  static INTN NCmp(const Char *a, const Char *b, UINTN n) { return AsciiStrnCmp(a, b, n); }
  static EFI_STATUS Cpy(Char *d, UINTN m, const Char *s) { return AsciiStrCpyS(d, m, s); }
  static EFI_STATUS NCpy(Char *d, UINTN m, const Char *s, UINTN n) { return AsciiStrnCpyS(d, m, s, n); }
  static EFI_STATUS Cat(Char *d, UINTN m, const Char *s) { return AsciiStrCatS(d, m, s); }
  static EFI_STATUS NCat(Char *d, UINTN m, const Char *s, UINTN n) { return AsciiStrnCatS(d, m, s, n); }
  static Char *Find(const Char *s, const Char *p) { return AsciiStrStr(s, p); }
  static UINTN Dec(const Char *s) { return AsciiStrDecimalToUintn(s); }
  static UINT64 Dec64(const Char *s) { return AsciiStrDecimalToUint64(s); }
  static UINTN Hex(const Char *s) { return AsciiStrHexToUintn(s); }
  static UINT64 Hex64(const Char *s) { return AsciiStrHexToUint64(s); }
};

template <typename W>
class StringFunctions : public ::testing::Test {};
using Widths = ::testing::Types<Wide, Narrow>;
TYPED_TEST_SUITE(StringFunctions, Widths);

TYPED_TEST(StringFunctions, LengthsStopAtTheTerminatorOrTheBound) {
  using W = TypeParam;
  auto abc = Text<typename W::Char>("abc");
  EXPECT_EQ(W::Len(abc.c_str()), 3u);
  EXPECT_EQ(W::NLen(abc.c_str(), 2), 2u);
  EXPECT_EQ(W::NLen(abc.c_str(), 10), 3u);
  // Size counts the terminator and is in bytes: 4 characters times the character size.
  EXPECT_EQ(W::Size(abc.c_str()), 4 * sizeof(typename W::Char));
  EXPECT_EQ(W::Len(nullptr), 0u);
  EXPECT_EQ(W::NLen(nullptr, 5), 0u);
  EXPECT_EQ(W::Size(nullptr), 0u);
}

TYPED_TEST(StringFunctions, CompareGivesTheSignOfTheFirstDifference) {
  using W = TypeParam;
  struct Row {
    const char *a;
    const char *b;
    UINTN n;
    int whole;  // sign of Cmp
    int first;  // sign of NCmp over n
  };
  // "\xe9" above "a" shows that characters compare unsigned, and "a" above "A" that case counts.
  // "ab" against "abc" over 3 characters compares the terminator with 'c', so it is negative.
  const Row rows[] = {
      {"abc", "abc", 3, 0, 0},  {"abc", "abd", 2, -1, 0}, {"abd", "abc", 3, 1, 1},
      {"ab", "abc", 2, -1, 0},  {"ab", "abc", 3, -1, -1}, {"", "", 0, 0, 0},
      {"\xe9", "a", 1, 1, 1},   {"a", "A", 1, 1, 1},
  };
  // Only the sign of a comparison is fixed, not its size.
  auto sign = [](INTN v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
    auto a = Text<typename W::Char>(r.a);
    auto b = Text<typename W::Char>(r.b);
    EXPECT_EQ(sign(W::Cmp(a.c_str(), b.c_str())), r.whole);
    EXPECT_EQ(sign(W::NCmp(a.c_str(), b.c_str(), r.n)), r.first);
  }
}

enum class Op { Cpy, NCpy, Cat, NCat };

struct CopyRow {
  Op op;
  UINTN destMax;
  const char *initial;  // NULL: the destination holds no terminator at all
  const char *source;   // NULL: a NULL source
  UINTN length;         // for the n forms
  EFI_STATUS status;
  const char *result;
};

// Destinations are allocated with exactly DestMax characters, so
// AddressSanitizer reports any write past them.
TYPED_TEST(StringFunctions, BoundedCopyAndConcatenation) {
  using W = TypeParam;
  using Char = typename W::Char;
  // Cpy needs the source length plus 1 within DestMax, so "abc" fails in 3. NCpy copies the
  // shorter of length and source; it needs that plus 1, so 4 of "abcdef" fails in 4. Cat needs
  // destination length + source length + 1, so 2 + 3 + 1 = 6 fits in 6 but not 5. A destination
  // with no terminator within DestMax gives EFI_BAD_BUFFER_SIZE. Each failing row expects an empty
  // destination.
  const CopyRow rows[] = {
      {Op::Cpy, 4, "", "abc", 0, EFI_SUCCESS, "abc"},
      {Op::Cpy, 3, "zz", "abc", 0, EFI_BUFFER_TOO_SMALL, ""},
      {Op::Cpy, 1, "", "", 0, EFI_SUCCESS, ""},
      {Op::Cpy, 4, "zz", nullptr, 0, EFI_INVALID_PARAMETER, ""},
      {Op::NCpy, 4, "", "abcdef", 3, EFI_SUCCESS, "abc"},
      {Op::NCpy, 4, "zz", "abcdef", 4, EFI_BUFFER_TOO_SMALL, ""},
      {Op::NCpy, 4, "", "ab", 10, EFI_SUCCESS, "ab"},
      {Op::NCpy, 4, "zz", "abcdef", 0, EFI_SUCCESS, ""},
      {Op::Cat, 6, "ab", "cde", 0, EFI_SUCCESS, "abcde"},
      {Op::Cat, 5, "ab", "cde", 0, EFI_BUFFER_TOO_SMALL, ""},
      {Op::Cat, 3, "ab", "", 0, EFI_SUCCESS, "ab"},
      {Op::Cat, 2, nullptr, "c", 0, EFI_BAD_BUFFER_SIZE, ""},
      {Op::Cat, 4, "ab", nullptr, 0, EFI_INVALID_PARAMETER, ""},
      {Op::NCat, 5, "ab", "cdef", 2, EFI_SUCCESS, "abcd"},
      {Op::NCat, 5, "ab", "cdef", 3, EFI_BUFFER_TOO_SMALL, ""},
      {Op::NCat, 5, "ab", "c", 3, EFI_SUCCESS, "abc"},
  };
  for (const CopyRow &r : rows) {
    SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(r.op) << " max " << r.destMax << " source "
                                      << (r.source ? r.source : "NULL"));
    // An exact allocation, so no write past DestMax goes unseen.
    auto dest = std::make_unique<Char[]>(r.destMax);
    // The 'x' fill leaves no terminator anywhere unless the row or the function writes one.
    for (UINTN i = 0; i < r.destMax; ++i) dest[i] = 'x';
    if (r.initial != nullptr) {
      auto init = Text<Char>(r.initial);
      // Copies the terminator as well, so the initial text ends where it should.
      std::copy(init.c_str(), init.c_str() + init.size() + 1, dest.get());
    }
    auto source = Text<Char>(r.source ? r.source : "");
    const Char *src = r.source ? source.c_str() : nullptr;
    EFI_STATUS status = 0;
    switch (r.op) {
      case Op::Cpy: status = W::Cpy(dest.get(), r.destMax, src); break;
      case Op::NCpy: status = W::NCpy(dest.get(), r.destMax, src, r.length); break;
      case Op::Cat: status = W::Cat(dest.get(), r.destMax, src); break;
      case Op::NCat: status = W::NCat(dest.get(), r.destMax, src, r.length); break;
    }
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(std::basic_string<Char>(dest.get()), Text<Char>(r.result));
  }
}

TYPED_TEST(StringFunctions, BoundedFormsRefuseMissingOrOverlappingBuffers) {
  using W = TypeParam;
  using Char = typename W::Char;
  auto abc = Text<Char>("abc");
  Char dest[8] = {};
  EXPECT_EQ(W::Cpy(nullptr, 4, abc.c_str()), EFI_INVALID_PARAMETER);
  // A DestMax of 0 is refused for both copy and concatenation.
  EXPECT_EQ(W::Cpy(dest, 0, abc.c_str()), EFI_INVALID_PARAMETER);
  EXPECT_EQ(W::Cat(dest, 0, abc.c_str()), EFI_INVALID_PARAMETER);
  // A size that came from a negative number.
  EXPECT_EQ(W::Cpy(dest, static_cast<UINTN>(-1), abc.c_str()), EFI_INVALID_PARAMETER);
  // Copying a text onto itself, shifted by one.
  Char text[8] = {'a', 'b', 'c', 0};
  // The source and destination overlap, so the copy is refused.
  EXPECT_EQ(W::Cpy(text + 1, 7, text), EFI_ACCESS_DENIED);
  EXPECT_EQ(W::Cat(text, 8, text), EFI_ACCESS_DENIED);
}

TYPED_TEST(StringFunctions, SearchFindsTheFirstOccurrence) {
  using W = TypeParam;
  using Char = typename W::Char;
  auto text = Text<Char>("abcabc");
  auto ca = Text<Char>("ca");
  auto empty = Text<Char>("");
  auto d = Text<Char>("d");
  auto longer = Text<Char>("abcabcx");
  EXPECT_EQ(W::Find(text.c_str(), ca.c_str()), text.c_str() + 2);
  // An empty pattern matches at the start of the text.
  EXPECT_EQ(W::Find(text.c_str(), empty.c_str()), text.c_str());
  EXPECT_EQ(W::Find(text.c_str(), d.c_str()), nullptr);
  // A pattern longer than the text is never found.
  EXPECT_EQ(W::Find(text.c_str(), longer.c_str()), nullptr);
  EXPECT_EQ(W::Find(nullptr, ca.c_str()), nullptr);
}

TYPED_TEST(StringFunctions, NumberConversionsSkipBlanksStopAtNonDigitsAndSaturate) {
  using W = TypeParam;
  struct Row {
    const char *text;
    UINT64 decimal;
    UINT64 hex;
  };
  // Leading spaces and tabs are skipped, and parsing stops at the first character that is not a
  // digit. Decimal reads "0x1F" as 0. Hex takes an optional 0x or 0X prefix and either case of
  // digit, and stops at the space in "12 34". A minus sign gives 0. Values past 2^64 - 1 saturate
  // to it; leading zeros after a prefix do not count toward that.
  const Row rows[] = {
      {"42", 42, 0x42},
      {"  \t42", 42, 0x42},
      {"0x1F", 0, 0x1F},
      {"\t0X1f", 0, 0x1F},
      {"12ab", 12, 0x12AB},
      {"12 34", 12, 0x12},
      {"-5", 0, 0},
      {"", 0, 0},
      {"0x", 0, 0},
      {"x12", 0, 0},
      {"007", 7, 7},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, UINT64_MAX},
      {"99999999999999999999999", UINT64_MAX, UINT64_MAX},
      {"FFFFFFFFFFFFFFFF", 0, UINT64_MAX},
      {"1FFFFFFFFFFFFFFFF", 1, UINT64_MAX},
      {"0x00000000000000000001", 0, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    auto text = Text<typename W::Char>(r.text);
    EXPECT_EQ(W::Dec(text.c_str()), r.decimal);
    EXPECT_EQ(W::Dec64(text.c_str()), r.decimal);
    // The UINTN forms are expected to give the same values as the 64-bit ones, up to UINT64_MAX.
    EXPECT_EQ(W::Hex(text.c_str()), r.hex);
    EXPECT_EQ(W::Hex64(text.c_str()), r.hex);
  }
  EXPECT_EQ(W::Dec(nullptr), 0u);
  EXPECT_EQ(W::Hex(nullptr), 0u);
}

TEST(StringFunctions, CaseInsensitiveCompareFoldsOnlyAsciiLetters) {
  EXPECT_EQ(AsciiStriCmp("BiOs", "bios"), 0);
  EXPECT_LT(AsciiStriCmp("a", "B"), 0);
  EXPECT_GT(AsciiStriCmp("[", "a"), 0);  // '[' is above 'A'..'Z' once 'a' folds to 'A'
  // Only ASCII letters fold, so E9h and C9h stay different.
  EXPECT_NE(AsciiStriCmp("\xe9", "\xc9"), 0);
  EXPECT_EQ(CharToUpper(u'a'), u'A');
  EXPECT_EQ(CharToUpper(u'z'), u'Z');
  EXPECT_EQ(CharToUpper(u'{'), u'{');
  // U+00E9 is outside 'a' to 'z' and is left unchanged.
  EXPECT_EQ(CharToUpper(u'\u00e9'), u'\u00e9');
  EXPECT_EQ(AsciiCharToUpper('m'), 'M');
  EXPECT_EQ(AsciiCharToUpper('@'), '@');
}

TEST(StringFunctions, WidthConversionKeepsLowBytesAndIsBounded) {
  CHAR8 narrow[4];
  // U+0142 keeps its low byte 42h, which is 'B'. The three characters and the terminator fill the
  // 4 bytes exactly.
  EXPECT_EQ(UnicodeStrToAsciiStrS(u"A\u0142z", narrow, sizeof(narrow)), EFI_SUCCESS);
  EXPECT_EQ(std::string(narrow), "ABz");
  // "abcd" needs 5 bytes with its terminator; on failure the destination is left empty.
  EXPECT_EQ(UnicodeStrToAsciiStrS(u"abcd", narrow, sizeof(narrow)), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(narrow[0], '\0');

  CHAR16 wide[3];
  // The wide destination's size is given in characters; byte E9h widens to U+00E9.
  EXPECT_EQ(AsciiStrToUnicodeStrS("\xe9x", wide, 3), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(wide), u"\u00e9x");
  // "abc" plus its terminator needs 4 characters, one more than the 3 given.
  EXPECT_EQ(AsciiStrToUnicodeStrS("abc", wide, 3), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(AsciiStrToUnicodeStrS(nullptr, wide, 3), EFI_INVALID_PARAMETER);
}

}  // namespace
