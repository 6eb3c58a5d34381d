// 19h: the tool's parameter words in EDI's 100-byte list (ECX = 1), each
// ended by NUL and the list by FFh. The firmware records the words and
// answers its own list over them. A list without FFh, or with a word that
// FFh cuts short, is refused.
#include <string>
#include <vector>

#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kListSize = 100;
constexpr uint8_t kListEnd = 0xFF;
constexpr uint32_t kSendWords = 1;

std::optional<std::vector<std::string>> WordsOf(const std::vector<uint8_t> &list) {
  std::vector<std::string> words;
  std::string word;
  for (uint8_t byte : list) {
    if (byte == kListEnd) {
      if (!word.empty()) return std::nullopt;
      return words;
    }
    if (byte == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(byte));
    }
  }
  return std::nullopt;
}

// The words, each with its NUL, and FFh; words that would leave no room for
// the FFh are left out.
std::vector<uint8_t> ListOf(const std::vector<std::string> &words) {
  std::vector<uint8_t> list(kListSize, 0);
  size_t at = 0;
  for (const std::string &word : words) {
    if (at + word.size() + 2 > kListSize) break;
    std::copy(word.begin(), word.end(), list.begin() + static_cast<long>(at));
    at += word.size() + 1;
  }
  list[at == 0 ? 1 : at] = kListEnd;
  return list;
}

}  // namespace

uint8_t ParameterWordsFunction(ZentiCallContext &context) {
  if (context.in().ecx != kSendWords) return zenti_status::kInvalidParameter;
  const uint32_t address = context.in().edi;
  auto list = context.Read(address, kListSize);
  if (!list) return zenti_status::kInvalidParameter;
  std::optional<std::vector<std::string>> words = WordsOf(*list);
  if (!words) return zenti_status::kIncorrectFormat;
  ParameterWords &parameters = context.board().parameterWords;
  parameters.received.push_back(std::move(*words));
  if (parameters.answer && !context.Write(address, ListOf(*parameters.answer))) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
