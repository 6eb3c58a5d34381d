// The two console views: plain text line by line, and the painted screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_view.h"

namespace {

// A FILE whose bytes the test can read.
class MemoryFile {
 public:
  MemoryFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE *File() { return file_; }
  std::string Text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char *data_ = nullptr;
  size_t size_ = 0;
  std::FILE *file_;
};

TEST(PlainConsoleView, WritesEachLineAsItStandsWhenItEnds) {
  sim::ConsoleOut console;
  MemoryFile out;
  {
    simtool::PlainConsoleView view(console, out.File());
    console.OutputString(u"Error:\r\n");
    console.OutputString(u"\r   Read Progress:   5% ");
    console.OutputString(u"\r   Read Progress:  50% \r");
    console.OutputString(u"   Read Progress: Completed\r\n");
    console.OutputString(u"ab\bc\u2500");
    console.SetAttribute(0x4F);  // colours do not show
    EXPECT_EQ(out.Text(), "Error:\n   Read Progress: Completed\n");
    view.Sync();  // a prompt: the line begun so far
    EXPECT_EQ(out.Text(), "Error:\n   Read Progress: Completed\nac\xE2\x94\x80");
    console.OutputString(u"d");
    view.Finish();
  }
  EXPECT_EQ(out.Text(), "Error:\n   Read Progress: Completed\nac\xE2\x94\x80" "d\n");
}

// The progress bar: the figure at column 75, the bar redrawn from column 0.
TEST(PlainConsoleView, FollowsCursorMovesWithinTheRowAndEndsTheLineOnOthers) {
  sim::ConsoleOut console;
  MemoryFile out;
  {
    simtool::PlainConsoleView view(console, out.File());
    console.OutputString(u"Start\r\n");
    for (const char16_t *figure : {u" 50%", u"100%"}) {
      console.SetCursorPosition(75, 1);
      console.OutputString(figure);
      console.SetCursorPosition(0, 1);
      console.SetAttribute(0x7F);
      console.OutputString(u"\r##");
      console.SetAttribute(0x0F);
    }
    console.SetCursorPosition(3, 5);  // another row
    console.OutputString(u"done");
    console.ClearScreen();
    console.OutputString(u"after");
    view.Finish();
  }
  EXPECT_EQ(out.Text(), "Start\n##" + std::string(73, ' ') + "100%\n   done\nafter\n");
}

// The console wraps after its 80th column: a box whose rows are written
// without line ends comes out one row to a line.
TEST(PlainConsoleView, WrapsAfterTheLastColumnAsTheConsoleDoes) {
  sim::ConsoleOut console;
  MemoryFile out;
  {
    simtool::PlainConsoleView view(console, out.File());
    const std::u16string edge(80, u'*'), middle = u"*" + std::u16string(78, u' ') + u"*";
    console.OutputString((edge + middle + edge).c_str());
    console.OutputString(u"after\r\n");
    view.Finish();
  }
  const std::string edge(80, '*'), middle = "*" + std::string(78, ' ') + "*";
  EXPECT_EQ(out.Text(), edge + "\n" + middle + "\n" + edge + "\nafter\n");
}

// A key read at a prompt ends the prompt's line, echoed as typed; the text
// that follows (the laptop overwrites the prompt with a CR) starts a line of
// its own. Enter after a whole line shows nothing.
TEST(PlainConsoleView, EchoesTheKeyReadAtAPromptAndEndsItsLine) {
  sim::ConsoleOut console;
  MemoryFile out;
  {
    simtool::PlainConsoleView view(console, out.File());
    console.OutputString(u"\r\n Press a key to continue");
    view.KeyRead("");  // Enter, from the key list: no Sync before it
    console.OutputString(u"\r         -fe   Force flash EC region.\r\n");
    console.OutputString(u" Press a key to continue");
    view.Sync();  // from the terminal: the prompt is out before the key
    view.KeyRead("[esc]");
    console.OutputString(u"\r         -fl\r\n(Y/N)\r\n");
    view.KeyRead("n");
    view.KeyRead("");
    console.OutputString(u"Exit by user.\r\n");
    view.Finish();
  }
  EXPECT_EQ(out.Text(),
            "\n Press a key to continue\n"
            "         -fe   Force flash EC region.\n"
            " Press a key to continue[esc]\n"
            "         -fl\n(Y/N)\nn\nExit by user.\n");
}

TEST(ScreenConsoleView, PaintsChangedCellsWithColoursAndFollowsTheCursor) {
  sim::ConsoleOut console;
  MemoryFile out;
  simtool::ScreenConsoleView view(console, out.File());
  std::string start = out.Text();
  EXPECT_NE(start.find("\x1b[2J"), std::string::npos);  // the terminal is cleared first

  console.SetAttribute(0x4F);  // white on red
  console.SetCursorPosition(10, 3);
  console.OutputString(u"AC");
  std::string painted = out.Text().substr(start.size());
  EXPECT_EQ(painted, "\x1b[4;11H\x1b[0;97;41mAC\x1b[4;13H");

  // Scrolling moves every line: the old row 3 is now row 2.
  const size_t before = out.Text().size();
  for (int i = 0; i < sim::ConsoleOut::kRows; ++i) console.OutputString(u"\r\n");
  const std::string scrolled = out.Text().substr(before);
  EXPECT_NE(scrolled.find("\x1b[4;11H"), std::string::npos);  // "AC" row repainted blank
  view.Finish();
  EXPECT_TRUE(out.Text().ends_with("\x1b[0m\x1b[?25h\x1b[26;1H\n"));
}

// On 24 terminal rows the view shows the 24 rows that end with the cursor's:
// the top row while the cursor is above the bottom one, then the bottom.
TEST(ScreenConsoleView, On24RowsShowsTheRowsThatHoldTheCursor) {
  sim::ConsoleOut console;
  MemoryFile out;
  simtool::ScreenConsoleView view(console, out.File(), 24);
  console.OutputString(u"top");
  EXPECT_NE(out.Text().find("\x1b[1;1Htop"), std::string::npos);
  for (int row = 1; row < 24; ++row) console.OutputString(u"\r\nrow");
  const size_t before = out.Text().size();
  console.OutputString(u"\r\nlast");  // row 24: the view moves down one row
  const std::string moved = out.Text().substr(before);
  EXPECT_EQ(moved.find("top"), std::string::npos) << "row 0 scrolled out of view";
  EXPECT_NE(moved.find("\x1b[24;1Hlast"), std::string::npos) << moved;
  EXPECT_EQ(moved.find("\x1b[25;"), std::string::npos) << "nothing below the terminal's 24 rows";
  view.Finish();
  EXPECT_TRUE(out.Text().ends_with("\x1b[0m\x1b[?25h\x1b[25;1H\n"));
}

}  // namespace
