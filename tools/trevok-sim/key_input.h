// Keys for the driver's prompts: a scripted list first, then, when the list
// is used up, the terminal (or whatever standard input holds).
//
// The console's ReadKeyStroke is taken over while a KeyFeeder lives: when the
// scripted queue is empty it shows the screen as it stands, reads one key
// from standard input and queues it; with nothing to read the missing key is
// the tool's to report (the simulated console's own report speaks to tests).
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

// What the tool does around the driver's key reads; each may be empty.
struct KeyFeederHooks {
  std::function<void()> beforeWait;                     // before standard input is read
  std::function<void(const EFI_INPUT_KEY &)> afterKey;  // each key the driver takes
  // A read that nothing answers: reported here in place of the simulated
  // console's report, and the read fails as the console's would.
  std::function<void()> unanswered;
};

class KeyFeeder {
 public:
  // script goes into the console's queue now; stdin is read only when asked.
  // defaultKey, when given, answers every read once the script and standard
  // input are used up.
  KeyFeeder(sim::ConsoleIn &keys, const std::vector<EFI_INPUT_KEY> &script, bool useStandardInput,
            std::optional<EFI_INPUT_KEY> defaultKey, KeyFeederHooks hooks = {});
  ~KeyFeeder();
  KeyFeeder(const KeyFeeder &) = delete;
  KeyFeeder &operator=(const KeyFeeder &) = delete;

  size_t KeysFromStandardInput() const { return fromInput_; }

 private:
  static EFI_STATUS EFIAPI ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *key);

  sim::ConsoleIn &keys_;
  bool useStandardInput_;
  bool inputEnded_ = false;
  std::optional<EFI_INPUT_KEY> defaultKey_;
  KeyFeederHooks hooks_;
  decltype(EFI_SIMPLE_TEXT_INPUT_PROTOCOL::ReadKeyStroke) original_;
  size_t fromInput_ = 0;
};

}  // namespace simtool
