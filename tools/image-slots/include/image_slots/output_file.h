// OUT.efi of trevok-slots: checked before any input is read, then replaced
// whole by way of a temporary beside it, so that a failed run leaves it (and
// IN.efi, when OUT.efi names it) as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace image_slots {

// Throws input_files::InputFileError ("PATH: reason") for an OUT that could
// not be replaced: an empty name, anything but a regular file, a file this
// user may not write, or a folder where the temporary cannot be made.
void checkOutputFile(const std::filesystem::path& path);

// Replaces the file the path names (through a symbolic link, the file it
// points to) with the bytes; an existing file keeps its permissions. Returns
// 0, or the errno of the failure, the file then left as it was.
int replaceOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace image_slots
