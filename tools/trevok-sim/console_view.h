// How trevok-sim shows the simulated console as it is written.
//
// On a terminal the 80x25 screen is painted as the laptop shows it: after
// each change the cells that differ from what was painted are redrawn with
// their colours, and the terminal's cursor follows the console's. A terminal
// of 24 rows shows the 24 rows that hold the cursor (the top row scrolls out
// of view while the cursor is on the bottom one). Elsewhere (a pipe, a file)
// the text goes out line by line.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "sim/uefi/console_out.h"

namespace simtool {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // Brings the output up to date with the console (before a key is awaited).
  virtual void Sync() = 0;
  // Leaves the output where the summary may follow.
  virtual void Finish() = 0;
  // The driver took a key; echo is how it shows where it was typed.
  virtual void KeyRead(std::string_view echo) { (void)echo; }
};

// The text line by line, as the lines stand when they end: a CR returns to
// the line's start and what follows overwrites it (a progress figure shows
// its last value), a backspace steps back, a cursor move within the row
// sets the column and a move to another row (or a clear) ends the line, as
// does the 80th column (the console wraps there). A key
// read at a prompt is echoed after it and ends the line, as typed on a
// terminal.
class PlainConsoleView : public ConsoleView {
 public:
  PlainConsoleView(sim::ConsoleOut &console, std::FILE *out);
  ~PlainConsoleView() override;
  void Sync() override;  // writes the line begun so far (a prompt)
  void Finish() override;
  void KeyRead(std::string_view echo) override;

 private:
  void Write(std::string_view utf8);
  void Moved();  // a cursor move or a clear
  void EmitLine(bool end);

  sim::ConsoleOut &console_;
  std::FILE *out_;
  std::u16string line_;
  size_t column_ = 0;
  int lineRow_ = 0;       // the console row the line is on
  bool openLine_ = false;  // a line was written without its end (a prompt)
};

// The screen, painted with ANSI sequences into the terminal's top rows (all
// 25, or fewer following the cursor). When out is a file descriptor, an
// interrupt restores the terminal's colours and cursor before it ends the
// program, as Finish does.
class ScreenConsoleView : public ConsoleView {
 public:
  ScreenConsoleView(sim::ConsoleOut &console, std::FILE *out, int rows = sim::ConsoleOut::kRows);
  ~ScreenConsoleView() override;
  void Sync() override;
  void Finish() override;
  // Default colours, the cursor shown and put on the line below the screen.
  std::string RestoreText() const;

 private:
  struct Cell {
    char16_t ch;
    uint8_t attr;
    bool operator==(const Cell &) const = default;
  };
  void Paint();

  sim::ConsoleOut &console_;
  std::FILE *out_;
  int rows_;        // terminal rows shown
  int offset_ = 0;  // the console row on the terminal's first
  bool finished_ = false;
  std::array<std::array<Cell, sim::ConsoleOut::kColumns>, sim::ConsoleOut::kRows> painted_{};
  int lastAttr_ = -1;
  int cursorColumn_ = 0, cursorRow_ = 0;  // the terminal's cursor; -1: not known
};

// The view that fits standard output: the screen on a terminal of at least
// 80x24, else plain text; `why` says why a terminal gets plain text.
struct OutputFit {
  bool screen = false;
  int rows = 0;  // the screen's rows shown
  std::string why;
};
inline constexpr int kMinScreenRows = 24;
OutputFit FitStandardOutput();

}  // namespace simtool
