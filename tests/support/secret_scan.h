// Searching bytes for a secret in the forms a leak could take: the text, its
// UTF-16 form, and hex as a dump writes it (byte pairs with a blank, a '-' or
// nothing between them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace trevok_test
