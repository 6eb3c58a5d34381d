// Keys for the driver's prompts: a scripted list first, then, when the list
// is used up, the terminal (or whatever standard input holds).
//
// The console's ReadKeyStroke is taken over while a KeyFeeder lives: when the
// scripted queue is empty it shows the screen as it stands, reads one key
// from standard input and queues it; with nothing to read the simulated
// console reports the missing key as it does in the tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/uefi/console_in.h"

namespace simtool {

// "y", "n,enter", "esc", "space,Y": keys separated by commas, each a single
// character or a name (enter, esc, space, tab, backspace, comma, up, down,
// right, left, f1 .. f10). Throws std::invalid_argument naming a bad key.
std::vector<EFI_INPUT_KEY> ParseKeyList(std::string_view list);

// How a key read at a prompt shows in the plain transcript: a visible
// character as itself, Enter as nothing (it ends the line), any other key by
// its name in brackets ("[esc]", "[space]", "[f1]").
std::string KeyEcho(const EFI_INPUT_KEY &key);

// One key from standard input: on a terminal one key press (without echo);
// from a pipe one byte. nullopt at the end of the input.
std::optional<EFI_INPUT_KEY> ReadStandardInputKey();

class KeyFeeder {
 public:
  // script goes into the console's queue now; stdin is read only when asked.
  // beforeWait runs before standard input is read, afterKey with each key the
  // driver takes. defaultKey, when given, answers every read once the script
  // and standard input are used up.
  KeyFeeder(sim::ConsoleIn &keys, const std::vector<EFI_INPUT_KEY> &script, bool useStandardInput,
            std::function<void()> beforeWait, std::function<void(const EFI_INPUT_KEY &)> afterKey = {},
            std::optional<EFI_INPUT_KEY> defaultKey = std::nullopt);
  ~KeyFeeder();
  KeyFeeder(const KeyFeeder &) = delete;
  KeyFeeder &operator=(const KeyFeeder &) = delete;

  size_t KeysFromStandardInput() const { return fromInput_; }

 private:
  static EFI_STATUS EFIAPI ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *key);

  sim::ConsoleIn &keys_;
  bool useStandardInput_;
  bool inputEnded_ = false;
  std::function<void()> beforeWait_;
  std::function<void(const EFI_INPUT_KEY &)> afterKey_;
  std::optional<EFI_INPUT_KEY> defaultKey_;
  decltype(EFI_SIMPLE_TEXT_INPUT_PROTOCOL::ReadKeyStroke) original_;
  size_t fromInput_ = 0;
};

}  // namespace simtool
