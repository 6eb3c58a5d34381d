// CRC-32 (IEEE 802.3), as the CalculateCrc32 boot service and the table
// headers use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

uint32_t Crc32(const void *data, size_t length);

}  // namespace sim
