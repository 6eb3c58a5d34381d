// The trevok-slots command: puts image slots into a driver file.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace image_slots {

// Runs the command with its arguments (program name excluded); returns the
// exit code: 0 done, 1 a file or image could not be read or written, 2 wrong
// arguments.
int runSlotsTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace image_slots
