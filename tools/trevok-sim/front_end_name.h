// The file the driver reads its packs from, as it names it from argument 0.
// This mirrors how the driver names its front end (the simulator side is
// written apart from the driver's code): the name after the first ':' and
// the last '\', cut to fit its field, and ".efi" appended unless the name
// holds ".efi", in lower case, anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace simtool {

// The driver's field holds 511 characters; the cut leaves room for ".efi".
inline constexpr size_t kFrontEndNameChars = 511 - 4;

struct FrontEndFile {
  std::u16string name;  // the file the driver opens in its current directory
  std::string how;      // how that came from argument 0; empty: unchanged
};

FrontEndFile DriverFrontEndFile(std::u16string_view argument0);

}  // namespace simtool
