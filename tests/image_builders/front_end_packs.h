// A front-end application file with packs appended, as a packaging tool
// makes it: the BIOS images (the ROM pack's and the further numbered ones),
// the list of image names, the platform.ini text (each byte rotated left by
// one bit) and resource files.
//
//   Bytes file = FrontEndPackage{.images = {{"MAIN.BIN", rom}}, .allowedOptions = "-bios /all"}.build();
#pragma once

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

struct FrontEndPackage {
  Bytes program = Bytes(512, 0xCC);  // the front end's own code, before the packs
  std::vector<PackedImage> images;   // [0] goes into the ROM pack; none: no ROM pack
  bool extPack = true;               // the "$EXT_PACK" list (with more than one image, always)
  std::string defaultArguments;
  std::string allowedOptions;
  std::optional<std::string> ini;
  std::vector<PackedResource> resources;

  Bytes build() const;
};

// Offsets in a built file, for tests that damage a record.
std::size_t findTag(const Bytes &file, std::string_view tag);

}  // namespace image_builders
