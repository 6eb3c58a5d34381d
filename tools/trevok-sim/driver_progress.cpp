#include "driver_progress.h"

#include <algorithm>
#include <cctype>

namespace simtool {

namespace {

// A shell run asks for the flash's region map (17h) as soon as it has read an
// image not of the ROM's size, to see whether it is a region's image: only
// such an image gets a size note.
constexpr uint8_t kRegionMap = 0x17;
// The EC route asks for the EC part's size (21h) of the image it read.
constexpr uint8_t kEcPartSize = 0x21;
// The parameter words (19h) end the setup of both runs.
constexpr uint8_t kParameterWords = 0x19;
// A capsule run announces its BIOS slot once the checks before it passed.
constexpr std::string_view kCapsuleBiosLoaded = "Loading New BIOS Image";
constexpr std::string_view kRefusal = "Error command: ";

bool MadeCall(const std::vector<sim::ZentiCall> &calls, uint8_t function) {
  return std::any_of(calls.begin(), calls.end(),
                     [function](const sim::ZentiCall &call) { return call.Taken() && call.function == function; });
}

std::string_view Trimmed(std::string_view text, std::string_view drop) {
  const size_t first = text.find_first_not_of(drop);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(drop) - first + 1);
}

// A row's text inside a box's '#' sides; empty for a blank row or a frame.
std::string_view RowText(std::string_view row) {
  const std::string_view text = Trimmed(row, " #");
  return text.find_first_not_of("=-*") == std::string_view::npos ? std::string_view{} : Trimmed(text, " =");
}

// The last rows with text, up to a blank row or a frame, as one text; a row
// that ends without a stop before one that begins a sentence gets one.
std::string LastMessage(const std::vector<std::string> &rows) {
  auto end = rows.rbegin();
  while (end != rows.rend() && RowText(*end).empty()) ++end;
  auto begin = end;
  while (begin != rows.rend() && !RowText(*begin).empty()) ++begin;
  std::string message;
  for (auto row = begin; row != end;) {
    const std::string_view text = RowText(*--row);
    if (!message.empty()) {
      if (std::isupper(static_cast<unsigned char>(text.front())) && !std::ispunct(static_cast<unsigned char>(message.back())))
        message += '.';
      message += ' ';
    }
    message += text;
  }
  return message;
}

// "Error command: WORD (why)".
std::optional<std::string> RefusedArgument(std::string_view message) {
  if (!message.starts_with(kRefusal)) return std::nullopt;
  message.remove_prefix(kRefusal.size());
  return std::string(message.substr(0, message.rfind(" (")));
}

}  // namespace

DriverProgress ProgressOf(const std::vector<sim::ZentiCall> &calls, bool capsule, std::string_view consoleText,
                          const std::vector<std::string> &consoleRows) {
  DriverProgress progress;
  progress.tookBiosImage = capsule ? consoleText.find(kCapsuleBiosLoaded) != std::string_view::npos
                                   : MadeCall(calls, kRegionMap);
  progress.tookEcImage = !capsule && MadeCall(calls, kEcPartSize);
  progress.passedSetup = MadeCall(calls, kParameterWords);
  progress.lastMessage = LastMessage(consoleRows);
  progress.refusedArgument = RefusedArgument(progress.lastMessage);
  return progress;
}

}  // namespace simtool
