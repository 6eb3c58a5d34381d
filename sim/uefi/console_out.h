// Console output: an 80x25 screen with attributes and a cursor, plus the
// transcripts tests assert on. ConOut and StdErr of the system table both
// point here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/uefi/protocol_instance.h"
#include "uefi/protocols/simple_text_out.h"

namespace sim {

// One thing done to the console, in order.
struct ConsoleEvent {
  enum class Kind { Text, Attribute, Cursor, Clear, CursorVisible, Reset };
  Kind kind;
  std::u16string text;  // Text
  uint32_t a = 0;       // Attribute: the attribute; Cursor: column; CursorVisible: 0 or 1
  uint32_t b = 0;       // Cursor: row
};

class ConsoleOut {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint8_t kDefaultAttribute = EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK);

  ConsoleOut();
  ConsoleOut(const ConsoleOut &) = delete;
  ConsoleOut &operator=(const ConsoleOut &) = delete;

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Protocol() { return &protocol_.proto; }

  // The screen as it stands.
  CHAR16 CharAt(int column, int row) const;
  uint8_t AttributeAt(int column, int row) const;
  std::string Row(int row) const;     // UTF-8, trailing blanks dropped
  std::string Screen() const;         // all rows joined by "\n", trailing blank rows dropped
  int CursorColumn() const { return mode_.CursorColumn; }
  int CursorRow() const { return mode_.CursorRow; }
  uint8_t Attribute() const { return static_cast<uint8_t>(mode_.Attribute); }
  bool CursorVisible() const { return mode_.CursorVisible != 0; }

  // Everything written, exactly (CR LF included), as UTF-16 and as UTF-8.
  const std::u16string &Transcript16() const { return transcript_; }
  std::string Transcript() const;
  // The same interleaved with the other events as markers: "{attr 4F}",
  // "{at 0,24}", "{clear}", "{cursor on}", "{cursor off}", "{reset}".
  std::string EventTranscript() const;
  const std::vector<ConsoleEvent> &Events() const { return events_; }
  // Forgets transcripts and events (the screen stays).
  void ClearTranscript();

  // Echo of the output as it happens (a command-line tool). With ansi the
  // attributes, clears and cursor moves become escape sequences; otherwise
  // only the text goes out. An empty function turns the echo off.
  using Sink = std::function<void(std::string_view utf8)>;
  void SetLiveSink(Sink sink, bool ansi);

  // Protocol semantics (the members call these).
  EFI_STATUS Reset();
  EFI_STATUS OutputString(const CHAR16 *text);
  EFI_STATUS QueryMode(UINTN mode, UINTN *columns, UINTN *rows) const;
  EFI_STATUS SetMode(UINTN mode);
  EFI_STATUS SetAttribute(UINTN attribute);
  EFI_STATUS ClearScreen();
  EFI_STATUS SetCursorPosition(UINTN column, UINTN row);
  EFI_STATUS EnableCursor(BOOLEAN visible);

 private:
  struct Cell {
    CHAR16 ch = u' ';
    uint8_t attr = kDefaultAttribute;
  };
  using Wrapped = ProtocolInstance<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, ConsoleOut>;

  void PutChar(CHAR16 ch);
  void LineFeed();
  void Echo(std::string_view text);
  void EchoAnsiAttribute();
  void EchoAnsiCursor();

  Wrapped protocol_{};
  SIMPLE_TEXT_OUTPUT_MODE mode_{};
  std::array<std::array<Cell, kColumns>, kRows> screen_{};
  std::u16string transcript_;
  std::vector<ConsoleEvent> events_;
  Sink sink_;
  bool ansi_ = false;
};

}  // namespace sim
