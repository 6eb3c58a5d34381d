#include "console_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "sim/uefi/utf.h"

namespace simtool {

namespace {

// EFI colour numbers (blue first) to ANSI colour numbers (red first).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string AnsiAttribute(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  return "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]) + ";" +
         std::to_string(40 + kAnsiColour[bg]) + "m";
}

std::string AnsiMove(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void Put(std::FILE *out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

bool StandardOutputCanShowScreen() {
  if (!isatty(STDOUT_FILENO)) return false;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_col >= sim::ConsoleOut::kColumns && size.ws_row > sim::ConsoleOut::kRows;
}

// ---- plain ----

PlainConsoleView::PlainConsoleView(sim::ConsoleOut &console, std::FILE *out) : console_(console), out_(out) {
  // With ANSI on, each cursor move, clear and colour comes as a sequence of
  // its own, so moves can be told from text; colours do not show.
  console_.SetLiveSink(
      [this](std::string_view text) {
        if (!text.starts_with("\x1b["))
          Write(text);
        else if (text.ends_with('H'))
          Moved();
      },
      true);
}

PlainConsoleView::~PlainConsoleView() { console_.SetLiveSink({}, false); }

void PlainConsoleView::Write(std::string_view utf8) {
  for (char16_t ch : sim::Utf16(utf8)) {
    switch (ch) {
      case u'\r': column_ = 0; break;
      case u'\n': EmitLine(true); break;
      case u'\b': column_ -= column_ > 0; break;
      default:
        if (column_ >= line_.size()) line_.resize(column_ + 1, u' ');
        line_[column_++] = ch;
        break;
    }
  }
  lineRow_ = console_.CursorRow();
}

void PlainConsoleView::Moved() {
  if (console_.CursorRow() != lineRow_ && !line_.empty()) EmitLine(true);
  column_ = static_cast<size_t>(console_.CursorColumn());
  lineRow_ = console_.CursorRow();
}

void PlainConsoleView::EmitLine(bool end) {
  std::string text = sim::Utf8(line_);
  if (end) text += '\n';
  Put(out_, text);
  std::fflush(out_);
  line_.clear();
  column_ = 0;
}

void PlainConsoleView::Sync() {
  if (!line_.empty()) EmitLine(false);
}

void PlainConsoleView::Finish() {
  if (!line_.empty()) EmitLine(true);
}

// ---- screen ----

ScreenConsoleView::ScreenConsoleView(sim::ConsoleOut &console, std::FILE *out) : console_(console), out_(out) {
  // What the terminal shows after the clear: blanks in the default colours.
  for (auto &row : painted_) row.fill(Cell{u' ', sim::ConsoleOut::kDefaultAttribute});
  Put(out_, AnsiAttribute(sim::ConsoleOut::kDefaultAttribute) + "\x1b[2J\x1b[H");
  lastAttr_ = sim::ConsoleOut::kDefaultAttribute;
  Paint();
  // The text itself is not needed: the screen model is up to date when the
  // sink is called.
  console_.SetLiveSink([this](std::string_view) { Paint(); }, false);
}

ScreenConsoleView::~ScreenConsoleView() { console_.SetLiveSink({}, false); }

void ScreenConsoleView::Paint() {
  std::string out;
  for (int row = 0; row < sim::ConsoleOut::kRows; ++row) {
    // One move per row: the span from the first to the last changed cell.
    int first = -1, last = -1;
    for (int column = 0; column < sim::ConsoleOut::kColumns; ++column) {
      const Cell now{console_.CharAt(column, row), console_.AttributeAt(column, row)};
      if (now == painted_[row][column]) continue;
      if (first < 0) first = column;
      last = column;
    }
    if (first < 0) continue;
    out += AnsiMove(first, row);
    cursorColumn_ = -1;  // after the last column the terminal may wrap
    for (int column = first; column <= last; ++column) {
      const Cell now{console_.CharAt(column, row), console_.AttributeAt(column, row)};
      if (now.attr != lastAttr_) {
        out += AnsiAttribute(now.attr);
        lastAttr_ = now.attr;
      }
      // A control character would move the terminal's cursor: show a blank.
      out += now.ch < 0x20 ? std::string(" ") : sim::Utf8(std::u16string_view(&now.ch, 1));
      painted_[row][column] = now;
    }
  }
  if (cursorColumn_ != console_.CursorColumn() || cursorRow_ != console_.CursorRow()) {
    cursorColumn_ = console_.CursorColumn();
    cursorRow_ = console_.CursorRow();
    out += AnsiMove(cursorColumn_, cursorRow_);
  }
  if (out.empty()) return;
  Put(out_, out);
  std::fflush(out_);
}

void ScreenConsoleView::Sync() { Paint(); }

void ScreenConsoleView::Finish() {
  Paint();
  Put(out_, "\x1b[0m" + AnsiMove(0, sim::ConsoleOut::kRows) + "\n");
  std::fflush(out_);
}

}  // namespace simtool
