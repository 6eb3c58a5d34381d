// Status bytes the simulated handler answers in AL.
#pragma once

#include <cstdint>

namespace sim::zenti_status {

inline constexpr uint8_t kSuccess = 0x00;
inline constexpr uint8_t kAccessProhibited = 0x01;   // record signature is not the caller's
inline constexpr uint8_t kBufferTooSmall = 0x02;     // answer does not fit the room given
inline constexpr uint8_t kInvalidParameter = 0x03;   // bad address, size, tag or name
inline constexpr uint8_t kVariableNotFound = 0x10;
inline constexpr uint8_t kIncorrectFormat = 0x11;    // record tags wrong
inline constexpr uint8_t kChecksumFailed = 0x12;
inline constexpr uint8_t kRevisionNotSupported = 0x13;
inline constexpr uint8_t kNotSupported = 0xEF;

}  // namespace sim::zenti_status
