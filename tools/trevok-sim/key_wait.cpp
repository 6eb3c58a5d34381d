/*
 * Finds the prompt line on the simulated console and words the message for a key read that nothing
 * answers. ShownPrompt scans rows from the cursor row upward and returns the first row that still
 * holds text once frame characters are trimmed from both ends.
 */
#include "key_wait.h"

#include <string_view>
#include <utility>

#include "sim/uefi/utf.h"

namespace simtool {

namespace {

// Blanks, and what the driver's boxes are drawn with ("#====#", "# text #"),
// or box-drawing and block characters.
bool IsFrame(char16_t ch) {
  // Code 0 also counts as blank. The range 0x2500 to 0x259F covers Unicode's box-drawing and
  // block-element characters.
  return ch == u' ' || ch == 0 || std::u16string_view(u"#=-*|+").find(ch) != std::u16string_view::npos ||
         (ch >= 0x2500 && ch <= 0x259F);
}

std::u16string Trimmed(std::u16string text) {
  size_t start = 0;
  while (start < text.size() && IsFrame(text[start])) ++start;
  size_t end = text.size();
  while (end > start && IsFrame(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace

std::string ShownPrompt(const sim::ConsoleOut &console) {
  for (int row = console.CursorRow(); row >= 0; --row) {
    std::u16string text;
    for (int column = 0; column < sim::ConsoleOut::kColumns; ++column) text += console.CharAt(column, row);
    if (std::u16string line = Trimmed(std::move(text)); !line.empty()) return sim::Utf8(line);
  }
  return "";
}

std::string UnansweredKeyProblem(std::string_view prompt, bool readsStandardInput) {
  const std::string waits = prompt.empty() ? std::string("the driver waits for a key (its console shows no prompt)")
                                           : "the driver waits for a key at \"" + std::string(prompt) + "\"";
  // Under --no-input the advice also tells the user to drop that option, because a terminal alone
  // would not be read.
  return waits + " and no key is left to answer it: give keys with --keys LIST or --default-key KEY, or run " +
         (readsStandardInput ? "trevok-sim on a terminal" : "trevok-sim on a terminal without --no-input") +
         " and type them";
}

}  // namespace simtool
