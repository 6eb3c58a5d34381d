/*
 * Drives the simulated console through the EFI text output and input protocols. It checks the
 * model behind them: an 80×25 grid with a cursor and per-cell attributes, a text-only transcript,
 * and an event transcript that also records attribute, position, cursor and clear calls. A live
 * sink can echo output as plain text or with ANSI escapes. Keys come from a scripted queue that is
 * read in order. Scripted not-ready entries return EFI_NOT_READY, and an empty queue gives
 * EFI_DEVICE_ERROR plus a recorded failure instead of letting a poll loop spin.
 */
#include <gmock/gmock.h>
#include "sim_fixture.h"

namespace {

using ::testing::HasSubstr;

class ConsoleTest : public SimTest {
 protected:
  // OutputString takes a non-const pointer, so the NUL-terminated c_str buffer is cast. ASSERT_EQ
  // requires a void helper.
  void Out(const std::u16string &text) {
    ASSERT_EQ(con->OutputString(con, const_cast<CHAR16 *>(text.c_str())), EFI_SUCCESS);
  }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *con = platform.SystemTable()->ConOut;
  sim::ConsoleOut &screen = platform.Console();
};

TEST_F(ConsoleTest, TextLandsOnTheScreenAndInTheTranscript) {
  Out(u"Hello\r\nWorld");
  EXPECT_EQ(screen.Row(0), "Hello");
  EXPECT_EQ(screen.Row(1), "World");
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.Transcript(), "Hello\r\nWorld");
  // Trace: CR moves to column 0, X is written there and the cursor goes to 1. The first backspace
  // returns to 0 and the second stays at 0. Y then overwrites X, giving "Yorld".
  Out(u"\rX\b\bY");  // CR to column 0, back-space stops there
  EXPECT_EQ(screen.Row(1), "Yorld");
  Out(u"\n\u00e9");
  // LF without CR keeps column 1, so row 2 is a blank at column 0 followed by é. Screen joins rows
  // with LF and encodes characters as UTF-8.
  EXPECT_EQ(screen.Screen(), "Hello\nYorld\n " + std::string("\xC3\xA9"));
}

TEST_F(ConsoleTest, LinesWrapAtColumn80AndTheScreenScrolls) {
  Out(std::u16string(80, u'A'));  // a full row: the cursor is already on the next one
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
  Out(u"B");
  EXPECT_EQ(screen.Row(1), "B");

  // Rows 2 to 24 get "line c" to "line y" (for i = 24, 'a' + 24 = 'y'), so the cursor ends on the
  // last row.
  for (int i = 2; i < 25; ++i) Out(u"\r\nline " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.Row(0), std::string(80, 'A'));
  // A 26th row is needed, so every row moves up one. The A row is dropped and "B" becomes row 0.
  Out(u"\r\nlast");
  EXPECT_EQ(screen.Row(0), "B");  // scrolled up by one
  EXPECT_EQ(screen.Row(24), "last");
  EXPECT_EQ(screen.Row(23), "line y");
}

TEST_F(ConsoleTest, AttributesCursorAndClearAreModelledAndRecorded) {
  ASSERT_EQ(con->SetAttribute(con, EFI_TEXT_ATTR(EFI_WHITE, EFI_RED)), EFI_SUCCESS);
  Out(u"Box");
  ASSERT_EQ(con->SetAttribute(con, EFI_WHITE), EFI_SUCCESS);
  ASSERT_EQ(con->SetCursorPosition(con, 10, 3), EFI_SUCCESS);
  Out(u"x");
  // EFI_TEXT_ATTR puts the background in bits 4 to 6: white 0x0F on red 0x04 gives 0x4F.
  EXPECT_EQ(screen.AttributeAt(0, 0), 0x4F);
  EXPECT_EQ(screen.AttributeAt(3, 0), sim::ConsoleOut::kDefaultAttribute);
  EXPECT_EQ(screen.CharAt(10, 3), u'x');
  EXPECT_EQ(screen.AttributeAt(10, 3), 0x0F);
  // Writing at column 10 leaves the cursor at 11, and Mode mirrors the model.
  EXPECT_EQ(con->Mode->CursorColumn, 11);
  EXPECT_EQ(con->Mode->Attribute, 0x0F);

  // Valid positions are columns 0 to 79 and rows 0 to 24. Attribute 0x80 sets a bit outside the
  // background field.
  EXPECT_EQ(con->SetCursorPosition(con, 80, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(con->SetCursorPosition(con, 0, 25), EFI_UNSUPPORTED);
  EXPECT_EQ(con->SetAttribute(con, 0x80), EFI_UNSUPPORTED);
  con->EnableCursor(con, FALSE);
  EXPECT_FALSE(screen.CursorVisible());
  con->SetAttribute(con, EFI_TEXT_ATTR(EFI_YELLOW, EFI_BLUE));
  con->ClearScreen(con);
  EXPECT_EQ(screen.Screen(), "");
  // Yellow 0x0E on blue 0x01 gives 0x1E.
  EXPECT_EQ(screen.AttributeAt(79, 24), 0x1E);  // cleared with the current attribute
  EXPECT_EQ(screen.CursorRow(), 0);

  // The plain transcript keeps only text. ClearTranscript also empties the event transcript.
  EXPECT_EQ(screen.Transcript(), "Boxx");
  EXPECT_EQ(screen.EventTranscript(), "{attr 4F}Box{attr 0F}{at 10,3}x{cursor off}{attr 1E}{clear}");
  screen.ClearTranscript();
  EXPECT_EQ(screen.EventTranscript(), "");
}

TEST_F(ConsoleTest, ModeQueries) {
  UINTN columns = 0, rows = 0;
  EXPECT_EQ(con->QueryMode(con, 0, &columns, &rows), EFI_SUCCESS);
  EXPECT_EQ(columns, 80u);
  EXPECT_EQ(rows, 25u);
  EXPECT_EQ(con->QueryMode(con, 1, &columns, &rows), EFI_UNSUPPORTED);
  EXPECT_EQ(con->Mode->MaxMode, 1);
}

TEST_F(ConsoleTest, LiveSinkEchoesPlainOrAnsi) {
  std::string plain, ansi;
  // false means no escape codes: the sink gets the text exactly as written.
  screen.SetLiveSink([&](std::string_view text) { plain += text; }, false);
  con->SetAttribute(con, EFI_TEXT_ATTR(EFI_LIGHTRED, EFI_BLUE));
  Out(u"a\r\n");
  EXPECT_EQ(plain, "a\r\n");
  screen.SetLiveSink([&](std::string_view text) { ansi += text; }, true);
  con->SetAttribute(con, EFI_TEXT_ATTR(EFI_LIGHTRED, EFI_BLUE));
  con->SetCursorPosition(con, 4, 2);
  Out(u"b");
  // 91 is bright red on, 44 is blue background. Position (4, 2) becomes 1-based row;column,
  // "3;5H".
  EXPECT_EQ(ansi, "\x1b[0;91;44m\x1b[3;5Hb");
  // An empty function detaches the sink, so later output reaches neither string.
  screen.SetLiveSink({}, false);
  Out(u"c");
  EXPECT_EQ(plain, "a\r\n");
}

using KeysTest = SimTest;

TEST_F(KeysTest, KeysComeFromTheScriptInOrder) {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = platform.SystemTable()->ConIn;
  platform.Keys().PushText("yN");
  platform.Keys().PushScan(SCAN_ESC);
  platform.Keys().PushNotReady(2);
  platform.Keys().PushChar(u'\r');
  // Only y, N, Esc and CR count as keys; the two not-ready entries do not.
  EXPECT_EQ(platform.Keys().KeysPending(), 4u);

  EFI_INPUT_KEY key{};
  struct Expect {
    EFI_STATUS status;
    UINT16 scan;
    CHAR16 ch;
  };
  for (Expect e : {Expect{EFI_SUCCESS, 0, u'y'}, Expect{EFI_SUCCESS, 0, u'N'}, Expect{EFI_SUCCESS, SCAN_ESC, 0},
                   Expect{EFI_NOT_READY, 0, 0}, Expect{EFI_NOT_READY, 0, 0}, Expect{EFI_SUCCESS, 0, u'\r'}}) {
    ASSERT_EQ(in->ReadKeyStroke(in, &key), e.status);
    if (e.status == EFI_SUCCESS) {
      EXPECT_EQ(key.ScanCode, e.scan);
      EXPECT_EQ(key.UnicodeChar, e.ch);
    }
  }
  // The four real keys were taken; the not-ready entries are not counted as consumed.
  EXPECT_EQ(platform.Keys().KeysConsumed(), 4u);
  EXPECT_TRUE(failures.empty());
}

TEST_F(KeysTest, AnEmptyKeyQueueFailsInsteadOfHanging) {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = platform.SystemTable()->ConIn;
  platform.Keys().PushChar(u'a');
  EFI_INPUT_KEY key{};
  ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
  // A driver's wait loop polls while the answer is EFI_NOT_READY: it must get something else.
  EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_DEVICE_ERROR);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("no key left"));
  // The report says how many keys had been read before the queue ran out.
  EXPECT_THAT(failures[0], HasSubstr("(1 key was read)"));
  EXPECT_EQ(platform.Keys().EmptyReads(), 1u);

  UINTN index = 9;
  EFI_EVENT event = in->WaitForKey;
  // Waiting on WaitForKey with an empty queue fails the same way and adds a second report.
  EXPECT_EQ(bs()->WaitForEvent(1, &event, &index), EFI_DEVICE_ERROR);
  EXPECT_EQ(failures.size(), 2u);
  // A queued not-ready entry ahead of the key does not stop the wait. The wait returns index 0 and
  // leaves the key queued.
  platform.Keys().PushNotReady();
  platform.Keys().PushChar(u'k');
  EXPECT_EQ(bs()->WaitForEvent(1, &event, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(platform.Keys().KeysPending(), 1u);  // waiting does not take the key
}

// A bare Platform with no SimTest fixture has no failures list, so an empty read ends the process
// with the message.
TEST(KeyQueueDefault, WithoutAHandlerTheProcessStops) {
  sim::Platform platform;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = platform.SystemTable()->ConIn;
  EFI_INPUT_KEY key{};
  EXPECT_DEATH(in->ReadKeyStroke(in, &key), "no key left in the script");
}

}  // namespace
