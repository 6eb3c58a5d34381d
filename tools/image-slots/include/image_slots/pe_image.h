// Reading a PE32+ driver file and giving it a slot section as its last section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "image_slots/pe_records.h"
#include "image_slots/slot_area.h"

namespace image_slots {

// A PE file that cannot be read or rewritten; what() says why.
struct PeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr char kSlotSectionName[] = ".slots";
// Initialized data, read, write (the driver writes signatures into slot headers).
inline constexpr std::uint32_t kSlotSectionCharacteristics =
    pe::kScnInitializedData | pe::kScnRead | pe::kScnWrite;

// The headers of a PE32+ file, checked against the file's size.
struct PeInfo {
  std::size_t peOffset = 0;              // of "PE\0\0"
  std::size_t optionalHeaderOffset = 0;
  std::size_t sectionTableOffset = 0;
  pe::FileHeader file{};
  pe::OptionalHeader64 optional{};       // data directories beyond the file's count read as 0
  std::vector<pe::SectionHeader> sections;
};

PeInfo parsePe(std::span<const std::uint8_t> file);
std::string sectionName(const pe::SectionHeader& section);
bool isSlotSection(const pe::SectionHeader& section);

// The file with `area` as its last section, named ".slots", whose file offset
// equals its address in memory. A slot section already last in the file is
// replaced. Throws PeError when the file cannot take the section.
Bytes withSlotSection(std::span<const std::uint8_t> file, std::span<const std::uint8_t> area);

// The slot section's bytes (its whole raw data); throws PeError when the last
// section is not a slot section.
std::span<const std::uint8_t> slotSectionBytes(std::span<const std::uint8_t> file);

// A small PE32+ boot-service driver image: headers, one code section holding
// `code` (by default "xor eax, eax; ret") and the slot section; both alignments
// 4096. For loaders in host tests.
Bytes buildMinimalPe(std::span<const std::uint8_t> area, std::span<const std::uint8_t> code = {});

}  // namespace image_slots
