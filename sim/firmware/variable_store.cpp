/*
 * Keeps variable data in a map keyed by the GUID's bytes and the exact name; every method builds
 * that key with MakeKey.
 */
#include "sim/firmware/variable_store.h"

#include <cstring>

namespace sim {

// The GUID's raw bytes go into a std::string, so the map orders and compares keys byte by byte.
VariableStore::Key VariableStore::MakeKey(const EFI_GUID &guid, std::u16string_view name) {
  std::string raw(sizeof(EFI_GUID), '\0');
  std::memcpy(raw.data(), &guid, sizeof(EFI_GUID));
  return {raw, std::u16string(name)};
}

void VariableStore::Set(const EFI_GUID &guid, std::u16string_view name, std::vector<uint8_t> data) {
  variables_[MakeKey(guid, name)] = std::move(data);
}

void VariableStore::SetText(const EFI_GUID &guid, std::u16string_view name, std::string_view ascii) {
  Set(guid, name, std::vector<uint8_t>(ascii.begin(), ascii.end()));
}

// erase returns how many entries it removed, 0 or 1, so an absent variable gives false.
bool VariableStore::Delete(const EFI_GUID &guid, std::u16string_view name) {
  return variables_.erase(MakeKey(guid, name)) != 0;
}

// The pointer stays valid until that entry is erased or Clear runs.
const std::vector<uint8_t> *VariableStore::Find(const EFI_GUID &guid, std::u16string_view name) const {
  auto it = variables_.find(MakeKey(guid, name));
  return it == variables_.end() ? nullptr : &it->second;
}

}  // namespace sim
