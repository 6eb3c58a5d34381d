// 1Dh: the settings the tool passes on. ESI points at three u32 addresses:
// the section-name, key-name and value tables, each up to 4096 bytes of
// entries "[text]" closed by "[55AA]". The firmware records the tables; a
// table that is not made of entries, or tables of unequal length, are
// refused after they were recorded.
#include <string>
#include <vector>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kAddressesSize = 12;
constexpr uint32_t kSettingsTableSize = 4096;
constexpr std::string_view kClosing = "55AA";

struct Table {
  std::vector<std::string> entries;
  bool closed = false;
  bool wellFormed = true;
};

// Entries up to "[55AA]", or up to a NUL (an unclosed table), within the
// table's bytes.
Table EntriesOf(const std::vector<uint8_t> &bytes) {
  Table table;
  size_t at = 0;
  while (at < bytes.size() && bytes[at] != 0) {
    if (bytes[at] != '[') break;
    size_t close = at + 1;
    while (close < bytes.size() && bytes[close] != ']' && bytes[close] != 0) ++close;
    if (close == bytes.size() || bytes[close] != ']') break;
    std::string text(bytes.begin() + static_cast<long>(at + 1), bytes.begin() + static_cast<long>(close));
    if (text == kClosing) {
      table.closed = true;
      return table;
    }
    table.entries.push_back(std::move(text));
    at = close + 1;
  }
  table.wellFormed = at == bytes.size() || bytes[at] == 0;
  return table;
}

}  // namespace

uint8_t SettingsTablesFunction(ZentiCallContext &context) {
  auto addresses = context.Read(context.in().esi, kAddressesSize);
  if (!addresses) return zenti_status::kInvalidParameter;
  Table tables[3];
  for (size_t i = 0; i < 3; ++i) {
    auto raw = context.Read(bytes::Get32(*addresses, i * 4), kSettingsTableSize);
    if (!raw) return zenti_status::kInvalidParameter;
    tables[i] = EntriesOf(*raw);
  }
  context.board().settingsReceived.push_back({tables[0].entries, tables[1].entries, tables[2].entries,
                                              tables[0].closed && tables[1].closed && tables[2].closed});
  for (const Table &table : tables)
    if (!table.wellFormed || table.entries.size() != tables[0].entries.size()) return zenti_status::kIncorrectFormat;
  return zenti_status::kSuccess;
}

}  // namespace sim
