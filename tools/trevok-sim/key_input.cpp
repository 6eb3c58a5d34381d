/*
 * Turns key names and terminal input into UEFI key records and feeds them to the simulated
 * console. ParseKeyList and KeyEcho share one table of named keys, so a named key echoes under the
 * name it was given by. KeyFeeder queues the scripted keys and swaps in its own ReadKeyStroke,
 * which tops up an empty queue from standard input and then from the default key before calling
 * the console's original reader. The destructor undoes the swap. Terminal reads switch standard
 * input to raw mode for one key at a time.
 */
#include "key_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "sim/uefi/utf.h"
#include "terminal_restore.h"

namespace simtool {

namespace {

// Scan codes of the UEFI specification beyond those the UEFI layer names.
constexpr UINT16 kScanRight = 0x0003;
constexpr UINT16 kScanLeft = 0x0004;
// F1 to F10 are taken as consecutive scan codes from here, so "f3" gives 0x000B + 2 = 0x000D.
constexpr UINT16 kScanF1 = 0x000B;

struct NamedKey {
  std::string_view name;
  EFI_INPUT_KEY key;
};

// Both directions search this table in order. "comma" exists because a bare ',' would split the
// list; KeyEcho skips it, so ',' echoes as itself.
constexpr NamedKey kNamedKeys[] = {
    {"enter", {SCAN_NULL, CHAR_CARRIAGE_RETURN}},
    {"esc", {SCAN_ESC, CHAR_NULL}},
    {"space", {SCAN_NULL, u' '}},
    {"tab", {SCAN_NULL, u'\t'}},
    {"backspace", {SCAN_NULL, CHAR_BACKSPACE}},
    {"comma", {SCAN_NULL, u','}},
    {"up", {SCAN_UP, CHAR_NULL}},
    {"down", {SCAN_DOWN, CHAR_NULL}},
    {"right", {kScanRight, CHAR_NULL}},
    {"left", {kScanLeft, CHAR_NULL}},
};

std::optional<EFI_INPUT_KEY> NamedKeyFor(std::string_view name) {
  for (const NamedKey &named : kNamedKeys)
    if (named.name == name) return named.key;
  for (UINT16 number = 1; number <= 10; ++number)
    if (name == "f" + std::to_string(number)) return EFI_INPUT_KEY{static_cast<UINT16>(kScanF1 + number - 1), CHAR_NULL};
  return std::nullopt;
}

// ---- the terminal ----

// Raw input for one key press; Ctrl-C still interrupts (and restores).
class RawTerminal {
 public:
  RawTerminal() {
    termios saved{};
    // If the attributes cannot be read, the mode is left as it is.
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    // Canonical mode and echo are turned off, so one key press is delivered at once and not shown.
    // ISIG stays set, so Ctrl-C still raises its signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // Without ICRNL, Enter arrives as '\r', which KeyOfByte maps the same way as '\n'.
    raw.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // The saved mode is noted before the switch is tried, and it is restored at once if the switch
    // fails.
    NoteRawInput(saved);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) RestoreInputMode();
  }
  ~RawTerminal() { RestoreInputMode(); }
  RawTerminal(const RawTerminal &) = delete;
  RawTerminal &operator=(const RawTerminal &) = delete;
};

std::optional<unsigned char> ReadByte(int timeoutMs) {
  if (timeoutMs >= 0) {
    pollfd poll_fd{STDIN_FILENO, POLLIN, 0};
    // A timeout and a poll error both give nullopt. A negative timeout skips poll and blocks in
    // read.
    if (poll(&poll_fd, 1, timeoutMs) <= 0) return std::nullopt;
  }
  unsigned char byte;
  if (read(STDIN_FILENO, &byte, 1) != 1) return std::nullopt;
  return byte;
}

EFI_INPUT_KEY KeyOfByte(unsigned char byte) {
  if (byte == '\r' || byte == '\n') return {SCAN_NULL, CHAR_CARRIAGE_RETURN};
  // 0x7F (DEL) is taken as Backspace.
  if (byte == 0x7F) return {SCAN_NULL, CHAR_BACKSPACE};
  // Bytes above 0x7F become code units one by one, so multibyte UTF-8 arrives as separate keys.
  return {SCAN_NULL, static_cast<CHAR16>(byte)};
}

// ESC alone is Escape; ESC [ A..D are the arrows; other sequences are read
// and dropped as Escape.
EFI_INPUT_KEY ReadEscapeSequence() {
  // Waits 50 ms for a following byte. A lone Esc press sends nothing more, while an arrow key's
  // sequence follows at once.
  std::optional<unsigned char> next = ReadByte(50);
  if (!next || (*next != '[' && *next != 'O')) return {SCAN_ESC, CHAR_NULL};
  std::optional<unsigned char> final = ReadByte(50);
  while (final && *final >= 0x20 && *final < 0x40) final = ReadByte(50);  // parameters
  if (final) {
    switch (*final) {
      case 'A': return {SCAN_UP, CHAR_NULL};
      case 'B': return {SCAN_DOWN, CHAR_NULL};
      case 'C': return {kScanRight, CHAR_NULL};
      case 'D': return {kScanLeft, CHAR_NULL};
      default: break;
    }
  }
  return {SCAN_ESC, CHAR_NULL};
}

KeyFeeder *feeder = nullptr;  // ReadKeyStroke has no context of its own

}  // namespace

std::vector<EFI_INPUT_KEY> ParseKeyList(std::string_view list) {
  std::vector<EFI_INPUT_KEY> keys;
  if (list.empty()) return keys;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // With no comma the token runs to the end. An empty token, from "a,,b" or a trailing comma, is
    // neither one character nor a name, so it is refused.
    const std::string_view token = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    // A one-character token is taken literally, so "y" and "Y" are different keys and "f" is the
    // letter, not a function key.
    if (token.size() == 1) {
      keys.push_back(KeyOfByte(static_cast<unsigned char>(token[0])));
    } else if (std::optional<EFI_INPUT_KEY> named = NamedKeyFor(token)) {
      keys.push_back(*named);
    } else {
      throw std::invalid_argument("unknown key \"" + std::string(token) +
                                  "\" (a single character, or enter, esc, space, tab, backspace, comma, up, down, "
                                  "right, left, f1 .. f10)");
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return keys;
}

std::optional<EFI_INPUT_KEY> ReadStandardInputKey() {
  // From a pipe or file no raw mode is set, and 0x04 or ESC are passed on as plain characters.
  if (!isatty(STDIN_FILENO)) {
    std::optional<unsigned char> byte = ReadByte(-1);
    if (!byte) return std::nullopt;
    return KeyOfByte(*byte);
  }
  RawTerminal raw;
  std::optional<unsigned char> byte = ReadByte(-1);
  if (!byte || *byte == 0x04) return std::nullopt;  // Ctrl-D ends the input
  if (*byte == 0x1B) return ReadEscapeSequence();
  return KeyOfByte(*byte);
}

std::string KeyEcho(const EFI_INPUT_KEY &key) {
  // Enter echoes as nothing because it ends the transcript line.
  if (key.ScanCode == SCAN_NULL && key.UnicodeChar == CHAR_CARRIAGE_RETURN) return "";
  for (const NamedKey &named : kNamedKeys)
    if (named.key.ScanCode == key.ScanCode && named.key.UnicodeChar == key.UnicodeChar && named.name != "comma")
      return "[" + std::string(named.name) + "]";
  if (key.ScanCode >= kScanF1 && key.ScanCode < kScanF1 + 10)
    return "[f" + std::to_string(key.ScanCode - kScanF1 + 1) + "]";
  // Space is already named above; control characters and DEL fall through to the hex form.
  if (key.ScanCode == SCAN_NULL && key.UnicodeChar > 0x20 && key.UnicodeChar != 0x7F)
    return sim::Utf8(std::u16string(1, key.UnicodeChar));
  char code[32];
  // A key the table does not name, such as scan 0x0017 with no character, shows as "[key
  // 0017/0000]".
  std::snprintf(code, sizeof code, "[key %04X/%04X]", key.ScanCode, key.UnicodeChar);
  return code;
}

KeyFeeder::KeyFeeder(sim::ConsoleIn &keys, const std::vector<EFI_INPUT_KEY> &script, bool useStandardInput,
                     std::optional<EFI_INPUT_KEY> defaultKey, KeyFeederHooks hooks)
    : keys_(keys), useStandardInput_(useStandardInput), defaultKey_(defaultKey), hooks_(std::move(hooks)) {
  // The script is queued before the reader is swapped, so these keys come out ahead of anything
  // typed.
  for (const EFI_INPUT_KEY &key : script) keys_.PushKey(key);
  original_ = keys_.Protocol()->ReadKeyStroke;
  keys_.Protocol()->ReadKeyStroke = &KeyFeeder::ReadKeyStroke;
  // A second feeder would take over this pointer, and its destructor would clear it for both.
  feeder = this;
}

KeyFeeder::~KeyFeeder() {
  keys_.Protocol()->ReadKeyStroke = original_;
  feeder = nullptr;
}

EFI_STATUS EFIAPI KeyFeeder::ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *key) {
  // Reached only while a feeder lives, since the destructor restores the original reader before
  // clearing the pointer.
  KeyFeeder &self = *feeder;
  // Standard input is read only when the queue is empty. Once its input has ended it is never read
  // again, so after Ctrl-D later prompts go to the default key or the unanswered hook.
  if (self.keys_.KeysPending() == 0 && self.useStandardInput_ && !self.inputEnded_) {
    if (self.hooks_.beforeWait) self.hooks_.beforeWait();
    if (std::optional<EFI_INPUT_KEY> typed = ReadStandardInputKey()) {
      self.keys_.PushKey(*typed);
      ++self.fromInput_;
    } else {
      self.inputEnded_ = true;
    }
  }
  // The default key is pushed one read at a time, so it never piles up in the queue.
  if (self.keys_.KeysPending() == 0 && self.defaultKey_) self.keys_.PushKey(*self.defaultKey_);
  // With a NULL key pointer the hook is skipped, and the console's own reader answers that call.
  if (self.keys_.KeysPending() == 0 && self.hooks_.unanswered && key != nullptr) {
    self.hooks_.unanswered();
    return EFI_DEVICE_ERROR;
  }
  // Every key comes out through the console's original reader, so the queue order and the status
  // are the console's.
  const EFI_STATUS status = self.original_(This, key);
  if (status == EFI_SUCCESS && key != nullptr && self.hooks_.afterKey) self.hooks_.afterKey(*key);
  return status;
}

}  // namespace simtool
