/*
 * Tests the console helpers on the simulated platform. It covers how PrintScreenMessage treats
 * line ends and splits or cuts long output, how CenterTextLines lays out and allocates its rows,
 * and how the key-wait helpers read a queued keyboard. One test swaps ConOut->OutputString for a
 * recorder that logs each call and then passes it on, and puts the real one back at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_helpers.h"
#include "platform_fixture.h"

namespace {

using ConsoleHelpers = PlatformTest;

// Every OutputString call, one entry each (the platform's transcript joins them).
std::vector<std::u16string> writes;
// Holds the platform's own OutputString while the recorder is installed, so recorded text still
// reaches the transcript.
EFI_STATUS(EFIAPI *realOutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, CHAR16 *) = nullptr;
EFI_STATUS EFIAPI RecordingOutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *self, CHAR16 *text) {
  writes.emplace_back(text);
  return realOutputString(self, text);
}

// Only the format's lone "\n" becomes "\r\n". Its "\r\n" pairs, its lone "\r" and the argument's
// own line ends pass through unchanged.
TEST_F(ConsoleHelpers, LineEndsOfTheFormatComeOutOnce) {
  const CHAR16 format[] = u"A\r\nB\n%s\rC\r\n";
  PrintScreenMessage(format, u"x\r\ny");
  EXPECT_EQ(Console(), "A\r\nB\r\nx\r\ny\rC\r\n");
  EXPECT_EQ(std::u16string(format), u"A\r\nB\n%s\rC\r\n");  // the caller's format is kept
}

// 650 characters go out as 300, 300 and 50, one OutputString call each. 3000 characters are cut to
// 2047 before printing, and an empty result makes no call at all.
TEST_F(ConsoleHelpers, LongResultsGoOutInPiecesOf300AndStopAt2047) {
  realOutputString = gST->ConOut->OutputString;
  gST->ConOut->OutputString = RecordingOutputString;
  std::u16string text(650, u'a');
  PrintScreenMessage(u"%s", text.c_str());
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].size(), 300u);
  EXPECT_EQ(writes[1].size(), 300u);
  EXPECT_EQ(writes[2].size(), 50u);

  // Starts the transcript over so only the 3000-character message is compared.
  platform.Console().ClearTranscript();
  std::u16string longText(3000, u'b');
  PrintScreenMessage(u"%s", longText.c_str());
  EXPECT_EQ(platform.Console().Transcript16(), std::u16string(2047, u'b'));

  writes.clear();
  PrintScreenMessage(u"%s", u"");
  EXPECT_TRUE(writes.empty());
  gST->ConOut->OutputString = realOutputString;
}

// A width of 10 leaves 9 columns per row before the "\n", with any odd spare column going to the
// left. "ab" has 7 spare columns, giving 4 blanks before and 3 after, and "abcd" gets 3 and 2. The
// source's "\r\n" only breaks the line.
TEST_F(ConsoleHelpers, CenteredRowsEndInLineFeeds) {
  const CHAR16 text[] = u"ab\r\nabcd";
  CHAR16 *block = CenterTextLines(10, text);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::u16string(block), u"    ab   \n   abcd  \n");
  EXPECT_EQ(std::u16string(text), u"ab\r\nabcd");  // the caller's text is not split
  FreeMemory(&block);
  // The list is empty once the returned block is freed, so the internal copy was a tracked
  // allocation and is already released.
  EXPECT_EQ(TrackedAllocationList, nullptr);  // the work copy is freed too
}

// Width 6 leaves 5 text columns, so longer lines are cut to 5. Width 1 leaves none, so "abc"
// becomes a bare "\n". Empty text gives an empty string, not null.
TEST_F(ConsoleHelpers, CenteredLinesAreCutToLeaveTheLineFeed) {
  struct Case {
    UINT16 width;
    const char16_t *text, *rows;
  } cases[] = {
      {6, u"abcdefgh", u"abcde\n"},          // longer than the row
      {6, u"abcdef", u"abcde\n"},            // as long as the row
      {6, u"abcde", u"abcde\n"},
      {6, u"\n\nab\r\r\n", u"  ab \n"},      // empty lines vanish
      {1, u"abc", u"\n"},
      {4, u"", u""},
  };
  for (const auto &c : cases) {
    CHAR16 *block = CenterTextLines(c.width, c.text);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(block), c.rows);
    FreeMemory(&block);
  }
  // Null text and zero width are refused with null.
  EXPECT_EQ(CenterTextLines(10, nullptr), nullptr);
  EXPECT_EQ(CenterTextLines(0, u"a"), nullptr);
}

TEST_F(ConsoleHelpers, CenteringManyLinesAllocatesBeyond16Bits) {
  // 700 rows of 100 columns: a 16-bit product would wrap to 4464 cells.
  std::u16string text;
  for (int i = 0; i < 700; ++i) text += u"line\n";
  CHAR16 *block = CenterTextLines(100, text.c_str());
  ASSERT_NE(block, nullptr);
  std::u16string rows(block);
  EXPECT_EQ(rows.size(), 70000u);
  // The last row starts at 69900 and has 95 spare columns: 48 blanks before "line" and 47 after.
  EXPECT_EQ(rows.substr(69900), std::u16string(48, u' ') + u"line" + std::u16string(47, u' ') + u"\n");
  FreeMemory(&block);
}

TEST_F(ConsoleHelpers, KeyWaitsPollUntilAKeyComes) {
  platform.Keys().PushNotReady(3);
  platform.Keys().PushChar(u'y');
  platform.Keys().PushScan(SCAN_ESC);
  platform.Keys().PushChar(u'n');
  // The three not-ready answers are polled past before 'y' arrives. The Esc key carries only a
  // scan code, so the next wait answers 0.
  EXPECT_EQ(WaitForKeyStroke(), u'y');
  EXPECT_EQ(WaitForKeyStroke(), 0);  // a scan code only
  EXPECT_EQ(WaitAnyKey(), u'n');
  EXPECT_EQ(platform.Keys().KeysConsumed(), 3u);
}

TEST_F(ConsoleHelpers, AFailedKeyReadGivesNoCharacter) {
  // The empty queue answers a device error; the platform reports it too.
  sim::SetFailureHandler([](const std::string &) {});
  EXPECT_EQ(WaitForKeyStroke(), 0);
  EXPECT_EQ(platform.Keys().EmptyReads(), 1u);
}

}  // namespace
