/*
 * Print formats its arguments and hands the result to the console's OutputString in a single call,
 * through the global gST. The fixture points gST at its own system table, whose ConOut records
 * each written string into gWritten and counts the calls. TearDown clears gST again, so no later
 * test reaches a destroyed table.
 */
#include <gtest/gtest.h>

#include <string>

#include "uefi/globals.h"
#include "uefi/print.h"
#include "uefi/protocols/simple_text_out.h"

namespace {

std::u16string gWritten;
int gCalls = 0;

// Appends each string it gets and counts calls, so a test can tell one combined write from
// several.
EFI_STATUS EFIAPI RecordString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, CHAR16 *String) {
  gWritten += String;
  ++gCalls;
  return EFI_SUCCESS;
}

class ConsolePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    conOut_.OutputString = RecordString;
    st_.ConOut = &conOut_;
    gST = &st_;
    gWritten.clear();
    gCalls = 0;
  }
  void TearDown() override { gST = nullptr; }

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL conOut_{};
  EFI_SYSTEM_TABLE st_{};
};

TEST_F(ConsolePrint, FormatsAndWritesToConOut) {
  // 7 is the length of "5: ok\r\n": the format's "\n" became CR LF, and the returned count
  // includes the added CR.
  EXPECT_EQ(Print(u"%d: %s\n", 5, u"ok"), 7u);
  EXPECT_EQ(gWritten, u"5: ok\r\n");
  EXPECT_EQ(gCalls, 1);
}

TEST_F(ConsolePrint, CutsAt320Characters) {
  std::u16string longText(400, u'y');
  // 400 characters of text come out as the first 320, and the count reports only those.
  EXPECT_EQ(Print(u"%s", longText.c_str()), 320u);
  EXPECT_EQ(gWritten, std::u16string(320, u'y'));
}

TEST_F(ConsolePrint, WritesNothingForAnEmptyResultOrWithoutConsole) {
  EXPECT_EQ(Print(u"%s", u""), 0u);
  EXPECT_EQ(gCalls, 0);
  st_.ConOut = nullptr;
  // With no ConOut, or no system table at all, Print still formats and returns the length but
  // writes nothing.
  EXPECT_EQ(Print(u"abc"), 3u);
  gST = nullptr;
  EXPECT_EQ(Print(u"abc"), 3u);
  EXPECT_EQ(gCalls, 0);
}

}  // namespace
