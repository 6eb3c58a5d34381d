#include "driver_progress.h"

#include <algorithm>
#include <cctype>

#include "sim/firmware/zenti_status.h"
#include "zenti_numbers.h"

namespace simtool {

namespace {

// A shell run reads the image's platform info (its BVDT) only after its
// option and secure-image checks, then checks model, version and OEM
// version, and only then tells the firmware through 1Ah that the update
// begins (CL 1) and lays the image out by its size. The region map (17h)
// comes before all of them: it shows nothing of how far the run got.
constexpr uint8_t kOemOdmCall = 0x1A;
constexpr uint8_t kUpdateBegins = 1;
// An image without platform info is no BIOS image: the run stops at the
// image's own fault, before any check of the platform.
constexpr std::string_view kNoPlatformInfo = "Error: Get image platform info failed.";
// The parameter words (19h) end the setup of both runs.
constexpr uint8_t kParameterWords = 0x19;
// A capsule run announces its BIOS slot once the checks before it passed.
constexpr std::string_view kCapsuleBiosLoaded = "Loading New BIOS Image";
constexpr std::string_view kRefusal = "Error command: ";

// The driver goes on after 00h, and after EFh from a firmware without the
// call; its last try is the answer.
bool UpdateBegan(const std::vector<sim::ZentiCall> &calls) {
  const auto begin = std::find_if(calls.rbegin(), calls.rend(), [](const sim::ZentiCall &call) {
    return call.Taken() && call.function == kOemOdmCall && call.in.cl() == kUpdateBegins;
  });
  return begin != calls.rend() &&
         (begin->status() == sim::zenti_status::kSuccess || begin->status() == sim::zenti_status::kNotSupported);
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

bool MadeCall(const std::vector<sim::ZentiCall> &calls, uint8_t function) {
  return std::any_of(calls.begin(), calls.end(),
                     [function](const sim::ZentiCall &call) { return call.Taken() && call.function == function; });
}

DriverProgress ProgressOf(const std::vector<sim::ZentiCall> &calls, bool capsule, std::string_view consoleText,
                          const std::vector<std::string> &consoleRows) {
  DriverProgress progress;
  progress.judgedBiosImage =
      capsule ? consoleText.find(kCapsuleBiosLoaded) != std::string_view::npos
              : UpdateBegan(calls) || consoleText.find(kNoPlatformInfo) != std::string_view::npos;
  // The EC route asks for the EC part's size (21h) of the image it read.
  progress.tookEcImage = !capsule && MadeCall(calls, kEcPart);
  progress.passedSetup = MadeCall(calls, kParameterWords);
  progress.lastMessage = LastMessage(consoleRows);
  progress.refusedArgument = RefusedArgument(progress.lastMessage);
  return progress;
}

}  // namespace simtool
