/*
 * LookupUnicodeString accepts a language only when its code appears in the supported list, read
 * three characters at a time. The table must also have a row for that code; the row's name is then
 * returned. Lists end at their terminator and the table at a row with a null language. The tests
 * check the status and the name pointer, including blocks sized so a read past a terminator would
 * overrun.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "uefi/string_table.h"

namespace {

CHAR16 kName[] = u"1.00.42.00";
CHAR16 kNom[] = u"nom";
CHAR8 kEng[] = "eng";
CHAR8 kFra[] = "fra";
// The all-null row ends the table.
const EFI_UNICODE_STRING_TABLE kTable[] = {{kEng, kName}, {nullptr, nullptr}};

TEST(LookupUnicodeString, FindsTheRowOfASupportedLanguage) {
  struct Row {
    const CHAR8 *language;
    const CHAR8 *supported;
    EFI_STATUS status;
  };
  // Matches are whole three-letter codes and case-sensitive: "en" is not found in "eng", and "ENG"
  // is not "eng". A code that is supported but has no table row is unsupported too.
  const Row rows[] = {
      {"eng", "eng", EFI_SUCCESS},
      {"eng", "fraeng", EFI_SUCCESS},
      {"fra", "eng", EFI_UNSUPPORTED},
      {"fra", "engfra", EFI_UNSUPPORTED},  // supported, but no row
      {"en", "eng", EFI_UNSUPPORTED},
      {"", "eng", EFI_UNSUPPORTED},
      {"eng", "", EFI_UNSUPPORTED},
      {"eng", nullptr, EFI_UNSUPPORTED},
      {"ENG", "eng", EFI_UNSUPPORTED},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(::testing::Message() << r.language << " in " << (r.supported ? r.supported : "NULL"));
    CHAR16 *name = nullptr;
    EXPECT_EQ(LookupUnicodeString(r.language, r.supported, kTable, &name), r.status);
    // On success the pointer is the table's own string, not a copy; on failure it stays null.
    EXPECT_EQ(name, r.status == EFI_SUCCESS ? kName : nullptr);
  }
}

TEST(LookupUnicodeString, RefusesMissingArguments) {
  CHAR16 *name = nullptr;
  EXPECT_EQ(LookupUnicodeString(nullptr, "eng", kTable, &name), EFI_INVALID_PARAMETER);
  EXPECT_EQ(LookupUnicodeString("eng", "eng", nullptr, &name), EFI_INVALID_PARAMETER);
  EXPECT_EQ(LookupUnicodeString("eng", "eng", kTable, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(name, nullptr);
}

TEST(LookupUnicodeString, ReadsNeitherListPastItsTerminator) {
  // A supported list cut inside its last code, in a block of its exact size.
  auto cut = std::make_unique<CHAR8[]>(6);
  // "engfr" plus its terminator fills the 6 bytes, so "fra" is never a whole code and looking for
  // it must stop at the terminator.
  std::memcpy(cut.get(), "engfr", 6);
  const EFI_UNICODE_STRING_TABLE table[] = {{kEng, kName}, {kFra, kNom}, {nullptr, nullptr}};
  CHAR16 *name = nullptr;
  EXPECT_EQ(LookupUnicodeString("fra", cut.get(), table, &name), EFI_UNSUPPORTED);
  // "eng" is still found among the whole codes before the cut.
  EXPECT_EQ(LookupUnicodeString("eng", cut.get(), table, &name), EFI_SUCCESS);
  EXPECT_EQ(name, kName);
  // A one-character language against a table row.
  auto shortLanguage = std::make_unique<CHAR8[]>(2);
  std::memcpy(shortLanguage.get(), "e", 2);
  // Comparing "e" with the row's "eng" must stop at the shorter text's terminator inside its
  // 2-byte block.
  EXPECT_EQ(LookupUnicodeString(shortLanguage.get(), "eng", table, &name), EFI_UNSUPPORTED);
}

}  // namespace
