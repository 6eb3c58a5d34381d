// 44h: the common-flash permission. ESI: 1024 bytes of items in tag order
// 01h..07h, each tag, its value and FFh (one byte for AC, battery present
// and battery percentage; the text for the current and new BIOS version and
// model name), zero after the last. EDI: the switch words, each ended by
// NUL, the list by FFh. The firmware records both and answers permit,
// message number and action (u16 each) over the start of EDI's buffer.
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kRequestSize = 1024;
constexpr uint32_t kLongestList = 2048;  // a 1023-character switch text and its ends
constexpr uint8_t kItemEnd = 0xFF;
constexpr uint8_t kTagCount = 7;
constexpr size_t kVersionWidth = 100;
constexpr size_t kModelWidth = 300;

// The items in tag order; nullopt when a tag is missing, out of order, its
// value too long or not ended by FFh.
std::optional<std::vector<bytes::Bytes>> ItemsOf(const bytes::Bytes &request) {
  std::vector<bytes::Bytes> items;
  size_t at = 0;
  for (uint8_t tag = 1; tag <= kTagCount; ++tag) {
    if (at >= request.size() || request[at] != tag) return std::nullopt;
    bytes::Bytes value;
    for (++at; at < request.size() && request[at] != kItemEnd; ++at) value.push_back(request[at]);
    if (at >= request.size()) return std::nullopt;
    ++at;
    const size_t width = tag <= 3 ? 1 : tag <= 5 ? kVersionWidth : kModelWidth;
    if (tag <= 3 ? value.size() != 1 : value.size() > width) return std::nullopt;
    items.push_back(std::move(value));
  }
  return items;
}

std::optional<std::vector<std::string>> SwitchesOf(const bytes::Bytes &list) {
  std::vector<std::string> words;
  std::string word;
  for (uint8_t byte : list) {
    if (byte == kItemEnd) return word.empty() ? std::optional(words) : std::nullopt;
    if (byte == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(byte));
    }
  }
  return std::nullopt;
}

std::string Text(const bytes::Bytes &value) { return std::string(value.begin(), value.end()); }

}  // namespace

uint8_t CommonFlashFunction(ZentiCallContext &context) {
  auto request = context.Read(context.in().esi, kRequestSize);
  auto list = context.Read(context.in().edi, kLongestList);
  if (!request || !list) return zenti_status::kInvalidParameter;
  std::optional<std::vector<bytes::Bytes>> items = ItemsOf(*request);
  std::optional<std::vector<std::string>> switches = SwitchesOf(*list);
  if (!items || !switches) return zenti_status::kIncorrectFormat;

  CommonFlash &common = context.board().commonFlash;
  const std::vector<bytes::Bytes> &v = *items;
  common.received.push_back({v[0][0], v[1][0], v[2][0], Text(v[3]), Text(v[4]), Text(v[5]), Text(v[6]),
                             std::move(*switches)});
  bytes::Bytes answer(6, 0);
  bytes::Put16(answer, 0, common.permit);
  bytes::Put16(answer, 2, common.messageNumber);
  bytes::Put16(answer, 4, common.action);
  if (!context.Write(context.in().edi, answer)) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
