// The board's UEFI variable store, served through ZENTI 00h and 01h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uefi/base.h"

namespace sim {

inline constexpr EFI_GUID kEfiGlobalVariableGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

class VariableStore {
 public:
  void Set(const EFI_GUID &guid, std::u16string_view name, std::vector<uint8_t> data);
  void SetText(const EFI_GUID &guid, std::u16string_view name, std::string_view ascii);  // bytes of the text
  bool Delete(const EFI_GUID &guid, std::u16string_view name);  // false when absent
  const std::vector<uint8_t> *Find(const EFI_GUID &guid, std::u16string_view name) const;
  bool Contains(const EFI_GUID &guid, std::u16string_view name) const { return Find(guid, name) != nullptr; }
  size_t Count() const { return variables_.size(); }
  void Clear() { variables_.clear(); }
  // Every variable's data, for tests that search them.
  std::vector<std::vector<uint8_t>> AllData() const {
    std::vector<std::vector<uint8_t>> all;
    for (const auto &entry : variables_) all.push_back(entry.second);
    return all;
  }

 private:
  // GUID bytes and the name: names match exactly, as UEFI variable names do.
  using Key = std::pair<std::string, std::u16string>;
  static Key MakeKey(const EFI_GUID &guid, std::u16string_view name);

  std::map<Key, std::vector<uint8_t>> variables_;
};

}  // namespace sim
