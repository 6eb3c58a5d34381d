// The slash options that follow the image file name.
#pragma once

#include <cstdint>

#include "dravin64/context.h"

namespace dravin64 {

// '0' .. '9' to 0 .. 9, any other character to 0.
uint8_t Char2Dec(char c);

// Reads the options from argv[2] on. argv[2] is skipped when it is the image
// file name (`file_name`, the pointer getopt gave) or does not begin with '/'.
// False for a wrong option and after the help text.
bool AnalysisParameter(Context& ctx, int argc, char* const* argv, const char* file_name);

}  // namespace dravin64
