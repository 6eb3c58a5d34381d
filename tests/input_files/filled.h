// Paths written with placeholders, as each case or copy of a tree spells
// them (a folder's /dev/fd/N, a long name).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace input_files_test {

// Each "{NAME}" in the text replaced by its value.
inline std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>> &values) {
  for (const auto &[name, value] : values)
    for (size_t at; (at = text.find("{" + name + "}")) != std::string::npos;) text.replace(at, name.size() + 2, value);
  return text;
}

}  // namespace input_files_test
