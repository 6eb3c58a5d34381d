// UTF-16 and UTF-8 conversions for transcripts and host file names.
#pragma once

#include <string>
#include <string_view>

namespace sim {

std::string Utf8(std::u16string_view text);  // lone surrogates become U+FFFD
std::u16string Utf16(std::string_view text);  // invalid bytes become U+FFFD

}  // namespace sim
