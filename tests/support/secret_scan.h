// Searching bytes for a secret in the forms a leak could take: the text, its
// UTF-16 form, and hex as a dump writes it (byte pairs with a blank, a '-' or
// nothing between them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/transport/smi_buffers.h"
#include "sim/uefi/arena.h"

namespace trevok_test {

inline std::vector<std::string> LeakForms(const std::string &secret) {
  std::vector<std::string> forms = {secret};
  std::string wide;
  for (char c : secret) wide += std::string{c, '\0'};
  forms.push_back(wide);
  for (size_t i = 0; i + 3 <= secret.size(); ++i) {
    char hex[3][3];
    for (int k = 0; k < 3; ++k) std::snprintf(hex[k], sizeof(hex[k]), "%02X", static_cast<uint8_t>(secret[i + k]));
    for (const char *a : {" ", "-", ""})
      for (const char *b : {" ", "-", ""}) forms.push_back(std::string(hex[0]) + a + hex[1] + b + hex[2]);
  }
  return forms;
}

// "<where> holds "<form>"" for the first form found, "" when none is.
inline std::string Holds(const std::string &where, std::string_view bytes, const std::vector<std::string> &forms) {
  for (const std::string &form : forms)
    if (bytes.find(form) != std::string_view::npos) return where + " holds \"" + form + "\"";
  return "";
}

inline std::string Holds(const std::string &where, std::span<const uint8_t> bytes, const std::vector<std::string> &forms) {
  return Holds(where, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), forms);
}

// Hands every ZENTI physical buffer, and the reserved area they lie in, to
// visit with a name for it; what lies outside the arena is passed over.
inline void ForEachChannelBuffer(sim::Arena &memory,
                                 const std::function<void(const std::string &, std::span<const uint8_t>)> &visit) {
  auto visitMemory = [&](const std::string &where, uint64_t address, uint64_t size) {
    if (address == 0 || size == 0 || !sim::Arena::Contains(address, size)) return;
    const std::vector<uint8_t> bytes = memory.Read(address, size);
    visit(where, std::span<const uint8_t>(bytes));
  };
  for (uint8_t which : {SMI_BUFFER_1, SMI_BUFFER_2, SMI_CAPSULE_BUFFER})
    if (const SmiPhysicalBuffer *buffer = GetSmiPhysicalBuffer(which))
      visitMemory("ZENTI buffer " + std::to_string(which), buffer->Pointer, buffer->Size);
  UINT32 base = 0;
  UINT32 size = 0;
  if (GetReservedMemoryArea(&base, &size)) visitMemory("the reserved area", base, size);
}

}  // namespace trevok_test
