// The trevok-slots command: puts image slots into a driver file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <span>
#include <string_view>

#include "image_slots/slot_area.h"
#include "image_slots/slot_table.h"

namespace image_slots {

// A slot file, and a slot's room: the largest image trevok-pack takes (the
// largest flash). A room beyond any file it could take would be wasted.
inline constexpr std::uint64_t kMaxSlotBytes = std::uint64_t{128} << 20;
static_assert(kMaxSlotBytes + kSlotTrailerSize <= std::numeric_limits<std::uint32_t>::max(),
              "SlotLength (8 + room) is a 32-bit field");

// IN.efi: the driver's own code and headers (64 MiB, some fifty times what the
// driver is, also covering the section's alignment padding) and a slot
// section with every slot at its limit, rounded up to a whole MiB. Anything
// larger cannot be a driver file this tool wrote or could write.
inline constexpr std::uint64_t kMaxDriverCodeBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kMaxFullSlotSectionBytes =
    kSlotCount * (kSlotHeaderSize + kMaxSlotBytes + kSlotTrailerSize);
inline constexpr std::uint64_t kMaxDriverFileBytes =
    (kMaxDriverCodeBytes + kMaxFullSlotSectionBytes + (std::uint64_t{1} << 20) - 1) >> 20 << 20;
static_assert(kMaxDriverFileBytes == std::uint64_t{1985} << 20);

// Runs the command with its arguments (program name excluded); returns the
// exit code: 0 done, 1 a file or image could not be read or written, 2 wrong
// arguments or an OUT.efi that could not be replaced (nothing read then).
int runSlotsTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace image_slots
