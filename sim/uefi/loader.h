// Loading a driver image: the PE32+ bytes go into arena pages (sized from
// SizeOfImage; file and section alignment are equal, so the file bytes are
// the memory image), a handle gets a Loaded Image protocol, and the entry
// point runs. The host build links the driver in, so the entry is given as a
// function rather than taken from the image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "uefi/protocols/loaded_image.h"

namespace sim {

// What the loader needs of a PE32+ image's headers.
struct PeLayout {
  uint32_t sizeOfImage;
  uint32_t sizeOfHeaders;
  uint32_t entryPointRva;
  uint16_t numberOfSections;
};

// nullopt (with a reason) when the bytes are not a well-formed PE32+ image
// whose headers and sections lie inside the bytes and inside SizeOfImage.
std::optional<PeLayout> ParsePe(std::span<const uint8_t> bytes, std::string *reason = nullptr);

struct ImageLoadOptions {
  EFI_HANDLE deviceHandle = nullptr;  // the volume the image was loaded from
  EFI_HANDLE parentHandle = nullptr;  // the image that loaded it
  EFI_DEVICE_PATH_PROTOCOL *filePath = nullptr;
  std::u16string loadOptions;  // handed over as LoadOptions (UTF-16, NUL-terminated)
};

struct LoadResult {
  EFI_STATUS status;        // EFI_LOAD_ERROR for bad bytes, else the entry point's answer
  EFI_HANDLE handle;        // NULL only when the bytes were refused
  EFI_LOADED_IMAGE_PROTOCOL *image;
  std::string refusal;      // why the bytes were refused
};

}  // namespace sim
