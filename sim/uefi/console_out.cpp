/*
 * Emulates a text console on a grid of kColumns by kRows cells and records what the driver does to
 * it. Each protocol call updates the grid and mode_, which the driver can read back. Each call
 * also appends to the event list, where consecutive text is merged into one event. When a live
 * sink is set, text is echoed to it, and in ANSI mode so are escape sequences for colours, cursor
 * moves, clears and cursor visibility. The plain transcript keeps text only, while Row and Screen
 * read the grid back as UTF-8.
 */
#include "sim/uefi/console_out.h"

#include <cstdio>

#include "sim/uefi/utf.h"

namespace sim {
namespace {

using ConsoleOutInstance = ProtocolInstance<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, ConsoleOut>;

EFI_STATUS EFIAPI ResetMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN) { return ConsoleOutInstance::From(This)->Reset(); }
EFI_STATUS EFIAPI OutputStringMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *text) {
  return ConsoleOutInstance::From(This)->OutputString(text);
}
// Any non-null string is accepted, so every character is treated as printable.
EFI_STATUS EFIAPI TestStringMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, CHAR16 *text) {
  return text == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}
EFI_STATUS EFIAPI QueryModeMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN mode, UINTN *columns, UINTN *rows) {
  return ConsoleOutInstance::From(This)->QueryMode(mode, columns, rows);
}
EFI_STATUS EFIAPI SetModeMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN mode) {
  return ConsoleOutInstance::From(This)->SetMode(mode);
}
EFI_STATUS EFIAPI SetAttributeMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN attribute) {
  return ConsoleOutInstance::From(This)->SetAttribute(attribute);
}
EFI_STATUS EFIAPI ClearScreenMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This) {
  return ConsoleOutInstance::From(This)->ClearScreen();
}
EFI_STATUS EFIAPI SetCursorPositionMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN column, UINTN row) {
  return ConsoleOutInstance::From(This)->SetCursorPosition(column, row);
}
EFI_STATUS EFIAPI EnableCursorMember(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN visible) {
  return ConsoleOutInstance::From(This)->EnableCursor(visible);
}

// snprintf truncates at 31 characters; the formats in this file produce far less.
std::string Format(const char *format, uint32_t a, uint32_t b = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// EFI colour numbers (blue first) to ANSI colour numbers (red first).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ConsoleOut::ConsoleOut() {
  protocol_.self = this;
  protocol_.proto = {ResetMember,       OutputStringMember,      TestStringMember,   QueryModeMember,
                     SetModeMember,     SetAttributeMember,      ClearScreenMember,  SetCursorPositionMember,
                     EnableCursorMember, &mode_};
  // Only mode 0 exists, which agrees with QueryMode and SetMode.
  mode_.MaxMode = 1;
  mode_.Mode = 0;
  mode_.Attribute = kDefaultAttribute;
  mode_.CursorVisible = TRUE;
}

// ---- screen ----

CHAR16 ConsoleOut::CharAt(int column, int row) const { return screen_.at(row).at(column).ch; }
uint8_t ConsoleOut::AttributeAt(int column, int row) const { return screen_.at(row).at(column).attr; }

std::string ConsoleOut::Row(int row) const {
  std::u16string text;
  for (const Cell &cell : screen_.at(row)) text += cell.ch;
  // Trailing blanks are cut. For an all-blank row, find_last_not_of gives npos, and npos + 1 wraps
  // to 0, so the row reads as empty.
  text.erase(text.find_last_not_of(u' ') + 1);
  return Utf8(text);
}

std::string ConsoleOut::Screen() const {
  std::string all;
  for (int row = 0; row < kRows; ++row) all += Row(row) + "\n";
  // Trailing empty rows leave no newlines, so a screen with text only in row 0 reads as that row
  // alone.
  all.erase(all.find_last_not_of('\n') + 1);
  return all;
}

void ConsoleOut::LineFeed() {
  // Above the last row the cursor just moves down. On the last row the grid scrolls up one row and
  // the cursor stays where it is.
  if (mode_.CursorRow + 1 < kRows) {
    ++mode_.CursorRow;
    return;
  }
  for (int row = 1; row < kRows; ++row) screen_[row - 1] = screen_[row];
  // The new bottom row is blank and takes the current attribute.
  screen_[kRows - 1].fill(Cell{u' ', Attribute()});
}

void ConsoleOut::PutChar(CHAR16 ch) {
  switch (ch) {
    // Carriage return, line feed and backspace only move the cursor; backspace does not erase the
    // cell.
    case u'\r':
      mode_.CursorColumn = 0;
      return;
    case u'\n':
      LineFeed();
      return;
    case u'\b':
      if (mode_.CursorColumn > 0) --mode_.CursorColumn;
      return;
    default:
      break;
  }
  // SetCursorPosition and the wrap below keep both cursor coordinates inside the grid, so this
  // index stays in range.
  screen_[mode_.CursorRow][mode_.CursorColumn] = Cell{ch, Attribute()};
  if (++mode_.CursorColumn == kColumns) {  // the cursor wraps at once, as on firmware consoles
    mode_.CursorColumn = 0;
    LineFeed();
  }
}

// ---- transcripts ----

std::string ConsoleOut::Transcript() const { return Utf8(transcript_); }

std::string ConsoleOut::EventTranscript() const {
  std::string out;
  for (const ConsoleEvent &event : events_) {
    switch (event.kind) {
      case ConsoleEvent::Kind::Text: out += Utf8(event.text); break;
      // Shown as two hex digits, for example {attr 1E}.
      case ConsoleEvent::Kind::Attribute: out += "{attr " + Format("%02X", event.a) + "}"; break;
      // Column then row, for example {at 5,2}.
      case ConsoleEvent::Kind::Cursor: out += Format("{at %u,%u}", event.a, event.b); break;
      case ConsoleEvent::Kind::Clear: out += "{clear}"; break;
      case ConsoleEvent::Kind::CursorVisible: out += event.a ? "{cursor on}" : "{cursor off}"; break;
      case ConsoleEvent::Kind::Reset: out += "{reset}"; break;
    }
  }
  return out;
}

void ConsoleOut::ClearTranscript() {
  transcript_.clear();
  // The screen grid is left as it is.
  events_.clear();
}

void ConsoleOut::SetLiveSink(Sink sink, bool ansi) {
  sink_ = std::move(sink);
  ansi_ = ansi;
}

void ConsoleOut::Echo(std::string_view text) {
  if (sink_) sink_(text);
}

void ConsoleOut::EchoAnsiAttribute() {
  if (!sink_ || !ansi_) return;
  // Bits 0 to 3 hold the foreground, with bit 3 meaning bright; bits 4 to 6 hold the background.
  // For 1Eh, the foreground 0Eh is bright, giving 90 + kAnsiColour[6] = 93, and the background 1
  // gives 40 + 4 = 44.
  uint32_t fg = mode_.Attribute & 0x0F;
  uint32_t bg = (mode_.Attribute >> 4) & 0x07;
  Echo(Format("\x1b[0;%u;%um", (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7], 40 + kAnsiColour[bg]));
}

void ConsoleOut::EchoAnsiCursor() {
  // ANSI counts rows and columns from 1, while the protocol counts from 0.
  if (sink_ && ansi_) Echo(Format("\x1b[%u;%uH", mode_.CursorRow + 1, mode_.CursorColumn + 1));
}

// ---- protocol ----

EFI_STATUS ConsoleOut::Reset() {
  // The Reset event comes first, then the Clear event from ClearScreen. The attribute is restored
  // before the clear, so the blank cells take the default attribute.
  events_.push_back({ConsoleEvent::Kind::Reset, {}});
  mode_.Attribute = kDefaultAttribute;
  mode_.CursorVisible = TRUE;
  EchoAnsiAttribute();
  return ClearScreen();
}

EFI_STATUS ConsoleOut::OutputString(const CHAR16 *text) {
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  std::u16string_view view(text);
  for (CHAR16 ch : view) PutChar(ch);
  transcript_ += view;
  // Consecutive OutputString calls merge into one Text event, so the event transcript does not
  // depend on how the driver splits its text.
  if (!events_.empty() && events_.back().kind == ConsoleEvent::Kind::Text)
    events_.back().text += view;
  else
    events_.push_back({ConsoleEvent::Kind::Text, std::u16string(view)});
  if (sink_) Echo(Utf8(view));
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleOut::QueryMode(UINTN mode, UINTN *columns, UINTN *rows) const {
  if (columns == nullptr || rows == nullptr) return EFI_INVALID_PARAMETER;
  if (mode != 0) return EFI_UNSUPPORTED;
  *columns = kColumns;
  *rows = kRows;
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleOut::SetMode(UINTN mode) { return mode == 0 ? ClearScreen() : EFI_UNSUPPORTED; }

EFI_STATUS ConsoleOut::SetAttribute(UINTN attribute) {
  // Only seven bits are accepted, and a rejected attribute changes nothing and records no event.
  if (attribute > 0x7F) return EFI_UNSUPPORTED;
  mode_.Attribute = static_cast<INT32>(attribute);
  events_.push_back({ConsoleEvent::Kind::Attribute, {}, static_cast<uint32_t>(attribute)});
  EchoAnsiAttribute();
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleOut::ClearScreen() {
  // Blank cells take the current attribute, so a clear after SetAttribute fills the screen with
  // that background.
  for (auto &row : screen_) row.fill(Cell{u' ', Attribute()});
  mode_.CursorColumn = 0;
  mode_.CursorRow = 0;
  events_.push_back({ConsoleEvent::Kind::Clear, {}});
  // Erases the terminal and moves its cursor to the top left.
  if (sink_ && ansi_) Echo("\x1b[2J\x1b[H");
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleOut::SetCursorPosition(UINTN column, UINTN row) {
  // An out-of-range position leaves the cursor, the events and the sink untouched.
  if (column >= kColumns || row >= kRows) return EFI_UNSUPPORTED;
  mode_.CursorColumn = static_cast<INT32>(column);
  mode_.CursorRow = static_cast<INT32>(row);
  events_.push_back({ConsoleEvent::Kind::Cursor, {}, static_cast<uint32_t>(column), static_cast<uint32_t>(row)});
  EchoAnsiCursor();
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleOut::EnableCursor(BOOLEAN visible) {
  // Any nonzero BOOLEAN is stored as TRUE.
  mode_.CursorVisible = visible ? TRUE : FALSE;
  events_.push_back({ConsoleEvent::Kind::CursorVisible, {}, visible ? 1u : 0u});
  if (sink_ && ansi_) Echo(visible ? "\x1b[?25h" : "\x1b[?25l");
  return EFI_SUCCESS;
}

}  // namespace sim
