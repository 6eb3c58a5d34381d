#include "console_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "sim/uefi/utf.h"
#include "terminal_restore.h"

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

OutputFit FitStandardOutput() {
  if (!isatty(STDOUT_FILENO)) return {};
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {false, 0, "the terminal does not tell its size"};
  if (size.ws_col >= sim::ConsoleOut::kColumns && size.ws_row >= kMinScreenRows)
    return {true, std::min<int>(size.ws_row, sim::ConsoleOut::kRows), ""};
  return {false, 0,
          "the terminal is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
              " and the screen needs at least " + std::to_string(sim::ConsoleOut::kColumns) + "x" +
              std::to_string(kMinScreenRows)};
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
        // The laptop's console wraps after its last column at once: a box's
        // rows of 80 characters each stand on a line of their own.
        if (column_ == sim::ConsoleOut::kColumns) EmitLine(true);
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
  openLine_ = !end && (openLine_ || !text.empty());
  line_.clear();
  column_ = 0;
}

void PlainConsoleView::Sync() {
  if (!line_.empty()) EmitLine(false);
}

void PlainConsoleView::Finish() {
  if (!line_.empty() || openLine_) EmitLine(true);
}

void PlainConsoleView::KeyRead(std::string_view echo) {
  Sync();
  // Enter at the start of a line shows nothing.
  if (!openLine_ && echo.empty()) return;
  Put(out_, std::string(echo) + "\n");
  std::fflush(out_);
  openLine_ = false;
}

// ---- screen ----

ScreenConsoleView::ScreenConsoleView(sim::ConsoleOut &console, std::FILE *out, int rows)
    : console_(console), out_(out), rows_(std::clamp(rows, 1, sim::ConsoleOut::kRows)) {
  if (const int fd = fileno(out_); fd >= 0) NoteScreenRestore(fd, RestoreText());
  // What the terminal shows after the clear: blanks in the default colours.
  for (auto &row : painted_) row.fill(Cell{u' ', sim::ConsoleOut::kDefaultAttribute});
  Put(out_, AnsiAttribute(sim::ConsoleOut::kDefaultAttribute) + "\x1b[2J\x1b[H");
  lastAttr_ = sim::ConsoleOut::kDefaultAttribute;
  Paint();
  // The text itself is not needed: the screen model is up to date when the
  // sink is called.
  console_.SetLiveSink([this](std::string_view) { Paint(); }, false);
}

ScreenConsoleView::~ScreenConsoleView() {
  console_.SetLiveSink({}, false);
  if (!finished_) {  // left by an exception
    Put(out_, RestoreText());
    std::fflush(out_);
  }
  ForgetScreenRestore();
}

std::string ScreenConsoleView::RestoreText() const { return "\x1b[0m\x1b[?25h" + AnsiMove(0, rows_) + "\n"; }

void ScreenConsoleView::Paint() {
  // Fewer rows than the screen: those that end with the cursor's. When the
  // view moves, every row shown changes.
  const int offset = std::max(0, console_.CursorRow() - (rows_ - 1));
  if (offset != offset_) {
    offset_ = offset;
    for (auto &row : painted_) row.fill(Cell{0xFFFF, 0xFF});
  }
  std::string out;
  for (int row = offset_; row < offset_ + rows_; ++row) {
    // One move per row: the span from the first to the last changed cell.
    int first = -1, last = -1;
    for (int column = 0; column < sim::ConsoleOut::kColumns; ++column) {
      const Cell now{console_.CharAt(column, row), console_.AttributeAt(column, row)};
      if (now == painted_[row][column]) continue;
      if (first < 0) first = column;
      last = column;
    }
    if (first < 0) continue;
    out += AnsiMove(first, row - offset_);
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
    out += AnsiMove(cursorColumn_, cursorRow_ - offset_);
  }
  if (out.empty()) return;
  Put(out_, out);
  std::fflush(out_);
}

void ScreenConsoleView::Sync() { Paint(); }

void ScreenConsoleView::Finish() {
  if (finished_) return;
  Paint();
  Put(out_, RestoreText());
  std::fflush(out_);
  finished_ = true;
  ForgetScreenRestore();
}

}  // namespace simtool
