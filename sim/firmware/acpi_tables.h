// Byte images of the ACPI tables the driver reads, in the standard layouts,
// with valid checksums.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim::acpi {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kHeaderSize = 36;
inline constexpr size_t kFacpSize = 244;
inline constexpr size_t kFacpDsdtOffset = 40;
inline constexpr size_t kFacpSmiCommandOffset = 48;
inline constexpr size_t kZentCommandSizeOffset = 40;
inline constexpr size_t kZentCommandAddressOffset = 48;

// RSDP: revision 0 (20 bytes, ACPI 1.0) or 2 (36 bytes, ACPI 2.0; no XSDT).
Bytes Rsdp(uint8_t revision, uint32_t rsdtAddress);
// A table of `length` bytes (at least the header) with the given signature
// and OEM ID; the body is zero.
Bytes Table(std::string_view signature, uint32_t length, std::string_view oemId = "TRVKSM");
// RSDT with the entries; lengthField replaces the Length when not 0.
Bytes Rsdt(const std::vector<uint32_t> &entries, uint32_t lengthField = 0);
Bytes Facp(uint32_t dsdtAddress, uint32_t smiCommand);
// ZENT: the reserved command buffer's size and address. Only the first
// `length` bytes are kept (at least the header), so a short table lacks the
// fields that do not fit.
Bytes Zent(uint32_t length, uint32_t commandSize, uint32_t commandAddress);

// Sets the byte at checksumOffset so that the first `length` bytes sum to 0.
void FixChecksum(Bytes &table, size_t checksumOffset, size_t length);

}  // namespace sim::acpi
