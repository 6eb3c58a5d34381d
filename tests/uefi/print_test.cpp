#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "uefi/print.h"

namespace {

// Maps each byte to one UTF-16 unit, which only keeps the meaning for ASCII text.
std::u16string Widen(const std::string &s) { return std::u16string(s.begin(), s.end()); }

constexpr UINTN kBig = 512;

// One formatter case: the format (ASCII; widened for UTF-16 formats), the
// expected text, and the four printers called with the case's arguments.
struct Case {
  const char *format;
  std::string expected;
  std::function<std::u16string(const CHAR16 *)> unicode;
  std::function<std::u16string(const CHAR8 *)> unicodeAsciiFormat;
  std::function<std::string(const CHAR8 *)> ascii;
  std::function<std::string(const CHAR16 *)> asciiUnicodeFormat;
};

// Each printer is given its buffer size in bytes (sizeof(out)), not characters, and the text is
// built from the returned count.
template <typename... A>
Case C(const char *format, std::string expected, A... args) {
  return Case{
      format,
      std::move(expected),
      [=](const CHAR16 *f) {
        CHAR16 out[kBig];
        UINTN n = UnicodeSPrint(out, sizeof(out), f, args...);
        return std::u16string(out, n);
      },
      [=](const CHAR8 *f) {
        CHAR16 out[kBig];
        UINTN n = UnicodeSPrintAsciiFormat(out, sizeof(out), f, args...);
        return std::u16string(out, n);
      },
      [=](const CHAR8 *f) {
        CHAR8 out[kBig];
        UINTN n = AsciiSPrint(out, sizeof(out), f, args...);
        return std::string(out, n);
      },
      [=](const CHAR16 *f) {
        CHAR8 out[kBig];
        UINTN n = AsciiSPrintUnicodeFormat(out, sizeof(out), f, args...);
        return std::string(out, n);
      },
  };
}

// Typed null pointers make %s get a UTF-16 null and %a an ASCII null.
const CHAR16 *const kNullText16 = nullptr;
const CHAR8 *const kNullText8 = nullptr;
// %g prints the first three fields as 8, 4 and 4 hex digits. The eight trailing bytes follow in
// order, split 2 and 6.
constexpr EFI_GUID kGuid = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};

TEST(Formatter, TableOfCasesInEveryPrinter) {
  // The rows show several flags. The 0 flag is ignored for text ("%05s"), and a negative * width
  // left-justifies. "%.0d" prints nothing for 0, and a width is only a minimum: "%08lX" gives all
  // 9 digits. A plain %x of -1 is 32 bits wide. A format ending inside a conversion stops there,
  // and an unknown one prints its letter. A lone CR is kept, while "\n\r" becomes a single CR LF.
  const Case cases[] = {
      // Texts: %s is UTF-16 in every printer, %a ASCII, %c one character.
      C("%s", "abc", u"abc"),
      C("%a", "abc", "abc"),
      C("[%c]", "[A]", u'A'),
      C("%s|%a", "<null string>|<null string>", kNullText16, kNullText8),
      C("%13s|", "        Flash|", u"Flash"),
      C("%-48s|", "0000:" + std::string(43, ' ') + "|", u"0000:"),
      C("%-6a|%3a|", "ab    |abcd|", "ab", "abcd"),
      C("%.3s|%.0a|", "abc||", u"abcdef", "xyz"),
      C("%*s|%-*a|", "   ab|cd   |", 5, u"ab", 5, "cd"),
      C("%05s|", "   ab|", u"ab"),
      // Status names, with the low half in hex for an unknown code.
      C("%r", "Success", (EFI_STATUS)EFI_SUCCESS),
      C("%r", "Not Found", EFI_NOT_FOUND),
      C("%r", "Unsupported", EFI_UNSUPPORTED),
      C("%r", "Invalid Parameter", EFI_INVALID_PARAMETER),
      C("%r", "Buffer Too Small", EFI_BUFFER_TOO_SMALL),
      C("%r", "Warning Buffer Too Small", EFI_WARN_BUFFER_TOO_SMALL),
      C("%r", "Compromised Data", EFI_COMPROMISED_DATA),
      C("%r", "00000064", ENCODE_ERROR(100)),
      C("%r", "00000064", ENCODE_WARNING(100)),
      C("%12r|", " Not started|", EFI_NOT_STARTED),
      // Decimal: 32 bits unless 'l'.
      C("%d", "-42", -42),
      C("%d %d", "-2147483648 2147483647", INT32_MIN, INT32_MAX),
      C("%u", "4294967295", UINT32_MAX),
      C("%ld", "-9223372036854775808", INT64_MIN),
      C("%lu|%llu", "18446744073709551615|1", UINT64_MAX, (UINT64)1),
      C("%5d|%-5d|%05d", "  -42|7    |-0042", -42, 7, -42),
      C("%3d|%2d", "12345| 0", 12345, 0),
      C("%02d:%02d:%02d", "09:05:00", 9, 5, 0),
      C("%+d|% d|%,d|%,ld", "+5| 5|1,234,567|-1,000", 5, 5, 1234567, (INT64)-1000),
      C("%.3d|%.0d|", "007||", 7, 0),
      C("%*d|%-*d|", "   42|42   |", 5, 42, -5, 42),
      // Hex: upper-case digits; %X zero-pads to its width, %x only with 0.
      C("%x|%X", "ABCDEF|ABCDEF", 0xabcdefu, 0xabcdefu),
      C("%8X", "00100000", 0x100000u),
      C("%8x|%08x", "  100000|00100000", 0x100000u, 0x100000u),
      C("%X|%02X|%04x", "0|05|00FF", 0u, 5u, 0xffu),
      C("%2X|%8X", "123|FFFFFFFF", 0x123u, UINT32_MAX),
      C("%-8X|", "1A      |", 0x1Au),
      C("%x", "FFFFFFFF", -1),
      C("%lx|%lX", "123456789|FFFFFFFFFFFFFFFF", (UINT64)0x123456789, UINT64_MAX),
      C("%016llX", "0000000123456789", (UINT64)0x123456789),
      C("%08lX", "123456789", (UINT64)0x123456789),
      C("%x %lx %x", "1 100000000 2", 1u, (UINT64)0x100000000, 2u),
      C("%p", "0000000000001234", (const void *)0x1234),
      C("%g", "382AF2BB-FFFF-ABCD-AAEE-CCE099338877", &kGuid),
      // Percent, unknown conversions and a format that ends inside one.
      C("100%%", "100%", 0),
      C("%q|", "q|", 0),
      C("abc%", "abc", 0),
      C("abc%-08", "abc", 0),
      // Line ends of the format become CR LF; texts of arguments stay as they are.
      C("a\nb", "a\r\nb", 0),
      C("a\r\nb", "a\r\nb", 0),
      C("a\rb", "a\rb", 0),
      C("\n\n", "\r\n\r\n", 0),
      C("a\n\rb", "a\r\nb", 0),
      C("%s|%a", "x\ny|p\nq", u"x\ny", "p\nq"),
      C("Open file [%s] fail - %r\n", "Open file [A.BIN] fail - Not Found\r\n", u"A.BIN", EFI_NOT_FOUND),
      C("  %02Xh | %08X | %08X | %8X | %8X |%13s\n",
        "  FEh | FFE00000 | FFE0FFFF | 00010000 | 00000000 |   BIOS Block\r\n",
        0xFEu, 0xFFE00000u, 0xFFE0FFFFu, 0x10000u, 0u, u"BIOS Block"),
  };
  // The UTF-16 forms compare against the widened expected text, the ASCII forms against it as
  // written.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    std::u16string wideFormat = Widen(c.format);
    EXPECT_EQ(c.unicode(wideFormat.c_str()), Widen(c.expected));
    EXPECT_EQ(c.unicodeAsciiFormat(c.format), Widen(c.expected));
    EXPECT_EQ(c.ascii(c.format), c.expected);
    EXPECT_EQ(c.asciiUnicodeFormat(wideFormat.c_str()), c.expected);
  }
}

TEST(Formatter, AsciiPrinterKeepsTheLowByteOfUtf16Text) {
  CHAR8 out[16];
  // U+00E9 keeps byte E9h and U+0141 keeps 41h, the code of 'A'.
  UINTN n = AsciiSPrint(out, sizeof(out), "%s", u"\u00e9\u0141x");
  EXPECT_EQ(std::string(out, n), "\xe9\x41x");
}

// Printers bound to a case's arguments, writing into a buffer of any size.
struct BoundPrinters {
  // Unlike Case, the buffer and its size come from the caller, so a test can hand over a block of
  // exact size.
  std::function<UINTN(CHAR16 *, UINTN, const CHAR16 *)> unicode;
  std::function<UINTN(CHAR8 *, UINTN, const CHAR8 *)> ascii;
};

template <typename... A>
BoundPrinters P(A... args) {
  return BoundPrinters{
      [=](CHAR16 *out, UINTN size, const CHAR16 *f) { return UnicodeSPrint(out, size, f, args...); },
      [=](CHAR8 *out, UINTN size, const CHAR8 *f) { return AsciiSPrint(out, size, f, args...); },
  };
}

// Buffers of exactly the given size, so AddressSanitizer sees any overrun.
TEST(Formatter, OutputIsBoundedByTheBufferAndTerminated) {
  struct Bound {
    const char *format;
    UINTN characters;  // buffer size in characters of the printer
    std::string expected;
    BoundPrinters print;
  };
  // At most one character less than the buffer is written, with a terminator after it. "ab\n" in 4
  // keeps only the CR of the CR LF. A width of 0x7FFFFFFF in 6 characters yields just 5 spaces,
  // and 1234567 with grouping is cut to "1,23".
  const Bound cases[] = {
      {"abcdef", 4, "abc", P(0)},
      {"abcdef", 1, "", P(0)},
      {"ab\n", 4, "ab\r", P(0)},
      {"%10d|", 4, "   ", P(42)},
      {"%-10s|", 4, "xy ", P(u"xy")},
      {"%s", 4, "abc", P(u"abcdefgh")},
      {"%8X", 3, "00", P(42u)},
      {"%,d", 5, "1,23", P(1234567)},
      {"%*d", 6, "     ", P(0x7FFFFFFF, 1)},
      {"%r", 5, "Not ", P(EFI_NOT_FOUND)},
  };
  for (const Bound &c : cases) {
    SCOPED_TRACE(std::string(c.format) + " in " + std::to_string(c.characters));
    std::u16string wideFormat = Widen(c.format);
    auto wide = std::make_unique<CHAR16[]>(c.characters);
    // The UTF-16 printer's size is in bytes, hence characters times two.
    ASSERT_EQ(c.print.unicode(wide.get(), c.characters * sizeof(CHAR16), wideFormat.c_str()), c.expected.size());
    EXPECT_EQ(std::u16string(wide.get()), Widen(c.expected));
    // An odd byte count leaves the last half character unused.
    ASSERT_EQ(c.print.unicode(wide.get(), c.characters * sizeof(CHAR16) + 1, wideFormat.c_str()),
              c.expected.size());

    auto narrow = std::make_unique<CHAR8[]>(c.characters);
    // The ASCII printer's size in bytes equals its size in characters.
    ASSERT_EQ(c.print.ascii(narrow.get(), c.characters, c.format), c.expected.size());
    EXPECT_EQ(std::string(narrow.get()), c.expected);
  }
}

TEST(Formatter, NoRoomMeansNothingWritten) {
  auto one = std::make_unique<CHAR8[]>(1);
  one[0] = 'x';
  // One byte cannot hold a UTF-16 terminator, so nothing at all is written.
  EXPECT_EQ(UnicodeSPrint(reinterpret_cast<CHAR16 *>(one.get()), 1, u"abc"), 0u);
  EXPECT_EQ(one[0], 'x');
  EXPECT_EQ(AsciiSPrint(one.get(), 0, "abc"), 0u);
  EXPECT_EQ(one[0], 'x');
  // With one byte, only the terminator fits.
  EXPECT_EQ(AsciiSPrint(one.get(), 1, "abc"), 0u);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(AsciiSPrint(nullptr, 16, "abc"), 0u);
  CHAR8 out[4] = {'x', 'x', 'x', 'x'};
  // A null format writes an empty string and returns 0.
  EXPECT_EQ(AsciiSPrint(out, sizeof(out), nullptr), 0u);
  EXPECT_EQ(out[0], '\0');
}

}  // namespace
