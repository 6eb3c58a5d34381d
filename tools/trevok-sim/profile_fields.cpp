/*
 * Holds the readers that the header's templates build on. ReadContext turns the path of entered
 * steps into a location for messages, throws from there, and resolves named files. The value
 * readers check the JSON type and refuse a wrong one through Fail. Unsigned numbers come from JSON
 * numbers or from texts with an optional 0x prefix and a K, M or G scale suffix.
 */
#include "profile_fields.h"

#include <cctype>

#include "sim/uefi/utf.h"

namespace simtool {

std::string ReadContext::Where() const {
  std::string where;
  for (const std::string &step : path_) {
    // An element step such as "[2]" joins without a dot, so the steps power, cells and [2] read
    // "power.cells[2]".
    if (!where.empty() && step.front() != '[') where += '.';
    where += step;
  }
  return where.empty() ? "profile" : where;
}

void ReadContext::Fail(const std::string &why) const { throw ProfileError(Where() + ": " + why); }

std::filesystem::path ReadContext::NamedFile(const std::string &name) const {
  std::filesystem::path file = base_ / name;
  if (checkNamedFile_) checkNamedFile_(file, Where());
  return file;
}

std::optional<uint64_t> ParseUnsigned(std::string_view text) {
  struct Suffix {
    std::string_view text;
    uint64_t scale;
  };
  static constexpr Suffix kSuffixes[] = {{"KiB", 1ull << 10}, {"MiB", 1ull << 20}, {"GiB", 1ull << 30},
                                         {"K", 1ull << 10},   {"M", 1ull << 20},   {"G", 1ull << 30}};
  uint64_t scale = 1;
  for (const Suffix &suffix : kSuffixes) {
    // A suffix counts only with something before it, so a bare "K" keeps its letter and is then
    // refused as a digit.
    if (text.size() > suffix.text.size() && text.ends_with(suffix.text)) {
      text.remove_suffix(suffix.text.size());
      scale = suffix.scale;
      break;
    }
  }
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Allowing at most 16 digits, with a 128-bit accumulator, means neither the digits nor the scale
  // can wrap. The check below then refuses anything past 64 bits: "0x1000000000000000G" is 2^90
  // and gives nullopt.
  if (text.empty() || text.size() > 16) return std::nullopt;
  unsigned __int128 value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
      digit = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    else
      return std::nullopt;
    value = value * base + digit;
  }
  value *= scale;
  if (value > std::numeric_limits<uint64_t>::max()) return std::nullopt;
  return static_cast<uint64_t>(value);
}

uint64_t ReadUnsigned(const Json &json, ReadContext &context, uint64_t max) {
  std::optional<uint64_t> value;
  // A negative or fractional JSON number is neither unsigned nor a string, so value stays empty
  // and the range message is given.
  if (json.is_number_unsigned())
    value = json.get<uint64_t>();
  else if (json.is_string())
    value = ParseUnsigned(json.get<std::string>());
  if (!value || *value > max)
    context.Fail("expected a number from 0 to " + std::to_string(max) + " (decimal, 0x hex, or with K, M, G)");
  return *value;
}

void ReadValue(bool &out, const Json &json, ReadContext &context) {
  if (!json.is_boolean()) context.Fail("expected true or false");
  out = json.get<bool>();
}

void ReadValue(std::string &out, const Json &json, ReadContext &context) {
  if (!json.is_string()) context.Fail("expected a text");
  out = json.get<std::string>();
}

void ReadValue(std::u16string &out, const Json &json, ReadContext &context) {
  std::string text;
  ReadValue(text, json, context);
  out = sim::Utf16(text);
}

}  // namespace simtool
