// A front-end application file with packs appended, as a packaging tool
// makes it: the BIOS images (the ROM pack's and the further numbered ones),
// the list of image names, the platform.ini text (each byte rotated left by
// one bit) and resource files.
//
//   Bytes file = FrontEndPackage{.images = {{"MAIN.BIN", rom}}, .allowedOptions = "-bios /all"}.build();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_builders/bytes.h"

namespace image_builders {

struct PackedImage {
  std::string name;
  Bytes data;
};

struct PackedResource {
  std::string name;
  Bytes data;
  std::uint16_t checkCode = 0x55AA;
};

// What the records hold: the ROM pack's two text fields (NUL-terminated), and
// the images the one-byte count in "$EXT_PACK" and the two-digit numbers of
// the further images' records name (the first, then 01 to 99).
inline constexpr std::size_t kDefaultArgumentsField = 49;
inline constexpr std::size_t kAllowedOptionsField = 256;
inline constexpr std::size_t kMaxDefaultArgumentsChars = kDefaultArgumentsField - 1;
inline constexpr std::size_t kMaxAllowedOptionsChars = kAllowedOptionsField - 1;
inline constexpr std::size_t kMaxPackedImages = 100;

struct FrontEndPackage {
  Bytes program = Bytes(512, 0xCC);  // the front end's own code, before the packs
  std::vector<PackedImage> images;   // [0] goes into the ROM pack; none: no ROM pack
  bool extPack = true;               // the "$EXT_PACK" list (with more than one image, always)
  std::string defaultArguments;      // cut to kMaxDefaultArgumentsChars
  std::string allowedOptions;        // cut to kMaxAllowedOptionsChars
  std::optional<std::string> ini;
  std::vector<PackedResource> resources;

  Bytes build() const;
};

// Offsets in a built file, for tests that damage a record.
std::size_t findTag(const Bytes &file, std::string_view tag);

}  // namespace image_builders
