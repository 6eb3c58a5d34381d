// How trevok-sim shows the simulated console as it is written.
//
// On a terminal the 80x25 screen is painted as the laptop shows it: after
// each change the cells that differ from what was painted are redrawn with
// their colours, and the terminal's cursor follows the console's. Elsewhere
// (a pipe, a file) the text goes out line by line.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "sim/uefi/console_out.h"

namespace simtool {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // Brings the output up to date with the console (before a key is awaited).
  virtual void Sync() = 0;
  // Leaves the output where the summary may follow.
  virtual void Finish() = 0;
};

// The text line by line, as the lines stand when they end: a CR returns to
// the line's start and what follows overwrites it (a progress figure shows
// its last value), a backspace steps back, a cursor move within the row
// sets the column and a move to another row (or a clear) ends the line.
class PlainConsoleView : public ConsoleView {
 public:
  PlainConsoleView(sim::ConsoleOut &console, std::FILE *out);
  ~PlainConsoleView() override;
  void Sync() override;  // writes the line begun so far (a prompt)
  void Finish() override;

 private:
  void Write(std::string_view utf8);
  void Moved();  // a cursor move or a clear
  void EmitLine(bool end);

  sim::ConsoleOut &console_;
  std::FILE *out_;
  std::u16string line_;
  size_t column_ = 0;
  int lineRow_ = 0;  // the console row the line is on
};

// The screen, painted with ANSI sequences into the terminal's top 25 rows.
class ScreenConsoleView : public ConsoleView {
 public:
  ScreenConsoleView(sim::ConsoleOut &console, std::FILE *out);
  ~ScreenConsoleView() override;
  void Sync() override;
  void Finish() override;

 private:
  struct Cell {
    char16_t ch;
    uint8_t attr;
    bool operator==(const Cell &) const = default;
  };
  void Paint();

  sim::ConsoleOut &console_;
  std::FILE *out_;
  std::array<std::array<Cell, sim::ConsoleOut::kColumns>, sim::ConsoleOut::kRows> painted_{};
  int lastAttr_ = -1;
  int cursorColumn_ = 0, cursorRow_ = 0;  // the terminal's cursor; -1: not known
};

// The view for standard output: the screen on a terminal of at least 80x25,
// else plain text.
bool StandardOutputCanShowScreen();

}  // namespace simtool
