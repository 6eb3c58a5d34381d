// The ZENTI functions whose calls the tool reads from a recorded run, by
// number: one name for each, shared by the summary and the notes.
#pragma once

#include <cstdint>

namespace simtool {

inline constexpr uint8_t kReadRom = 0x14;
inline constexpr uint8_t kWriteRom = 0x15;
inline constexpr uint8_t kEcWrite = 0x20;
inline constexpr uint8_t kEcPart = 0x21;  // the EC part's size, which the EC route asks for first

}  // namespace simtool
