/*
 * Reads a PE32+ file's headers, checking each against the file's size, and rewrites the file with
 * a slot section as its last section. parsePe reads the DOS header, the signature, the file
 * header, the optional header and the section table into PeInfo. withSlotSection takes that
 * PeInfo, drops an old slot section, checks that nothing lies past the kept sections and that one
 * more section header fits, then places the area at the first aligned address past every section,
 * at the same file offset. It then rewrites the file header, the optional header and the checksum,
 * where the input had one. slotSectionBytes uses the same parse to hand back the last section's
 * bytes.
 */
#include "image_slots/pe_image.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>

namespace image_slots {
namespace {

// Records are memcpy'd straight from the file's bytes, which are little-endian, so the host has to
// be little-endian too.
static_assert(std::endian::native == std::endian::little, "PE records are read in place");

[[noreturn]] void fail(const std::string& why) { throw PeError(why); }

template <typename Record>
Record readRecord(std::span<const std::uint8_t> file, std::uint64_t offset, const char* what) {
  // Written as two tests, not offset + sizeof > size, so a huge offset cannot overflow the sum.
  if (offset > file.size() || file.size() - offset < sizeof(Record)) {
    fail(std::string(what) + " lies past the end of the file");
  }
  Record record;
  std::memcpy(&record, file.data() + offset, sizeof record);
  return record;
}

template <typename Record>
void writeRecord(Bytes& file, std::size_t offset, const Record& record) {
  std::memcpy(file.data() + offset, &record, sizeof record);
}

bool isPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::uint64_t alignUp(std::uint64_t value, std::uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Where a section's data ends in memory.
std::uint64_t memoryEnd(const pe::SectionHeader& s) {
  // A VirtualSize of 0 falls back to the raw size: VirtualAddress 1000h, VirtualSize 0 and
  // SizeOfRawData 200h end at 1200h.
  return std::uint64_t{s.VirtualAddress} + (s.VirtualSize != 0 ? s.VirtualSize : s.SizeOfRawData);
}

std::uint64_t fileEnd(const pe::SectionHeader& s) {
  // A section with no raw data ends at 0, so its PointerToRawData never counts, whatever it holds.
  return s.SizeOfRawData == 0 ? 0 : std::uint64_t{s.PointerToRawData} + s.SizeOfRawData;
}

// The image checksum of a file whose checksum field is 0: its 16-bit words
// summed with the carries folded back in, plus the file's length.
std::uint32_t peChecksum(const Bytes& file) {
  std::uint64_t sum = 0;
  // Folding after each word keeps the sum to 17 bits: FFFFh + 0002h = 10001h folds to 0001h + 1 =
  // 0002h. A last odd byte counts as a word with a zero high byte.
  for (std::size_t i = 0; i < file.size(); i += 2) {
    std::uint32_t word = file[i];
    if (i + 1 < file.size()) word |= std::uint32_t{file[i + 1]} << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<std::uint32_t>(sum + file.size());
}

}  // namespace

std::string sectionName(const pe::SectionHeader& section) {
  const char* end = std::find(section.Name, section.Name + sizeof section.Name, '\0');
  return std::string(section.Name, end);
}

bool isSlotSection(const pe::SectionHeader& section) { return sectionName(section) == kSlotSectionName; }

PeInfo parsePe(std::span<const std::uint8_t> file) {
  PeInfo info;
  const auto dos = readRecord<pe::DosHeader>(file, 0, "the DOS header");
  if (dos.e_magic != pe::kDosMagic) fail("not a PE file: no \"MZ\" at the start");
  // The offset is not checked here; readRecord on the next line checks it.
  info.peOffset = dos.e_lfanew;
  if (readRecord<std::uint32_t>(file, info.peOffset, "the PE signature") != pe::kPeSignature) {
    fail("not a PE file: no \"PE\" signature at the offset that 3Ch gives");
  }
  info.file = readRecord<pe::FileHeader>(file, info.peOffset + 4, "the file header");
  info.optionalHeaderOffset = info.peOffset + 4 + sizeof(pe::FileHeader);

  const std::uint16_t optionalSize = info.file.SizeOfOptionalHeader;
  // Between the 112 fixed bytes and the full 240, so the memcpy below never overruns
  // info.optional.
  if (optionalSize < pe::kOptionalHeaderFixedSize || optionalSize > sizeof(pe::OptionalHeader64)) {
    fail("unexpected optional header size " + std::to_string(optionalSize));
  }
  // The min keeps the subtraction from wrapping when the header offset lies past the end of the
  // file.
  if (file.size() - std::min<std::size_t>(file.size(), info.optionalHeaderOffset) < optionalSize) {
    fail("the optional header lies past the end of the file");
  }
  // Only the declared bytes are copied; the rest of info.optional keeps the zeros it was created
  // with.
  std::memcpy(&info.optional, file.data() + info.optionalHeaderOffset, optionalSize);
  const pe::OptionalHeader64& opt = info.optional;
  if (opt.Magic != pe::kPe32PlusMagic) fail("not a PE32+ image (optional header magic is not 20Bh)");
  // Each directory adds 8 bytes: 16 directories need 112 + 128 = 240.
  if (pe::kOptionalHeaderFixedSize + std::uint64_t{opt.NumberOfRvaAndSizes} * sizeof(pe::DataDirectory) >
      optionalSize) {
    fail("more data directories than the optional header holds");
  }
  if (!isPowerOfTwo(opt.SectionAlignment) || !isPowerOfTwo(opt.FileAlignment)) {
    fail("section or file alignment is not a power of two");
  }
  // SizeOfHeaders bounds the section table below, and withSlotSection takes it as the lowest end
  // of the kept data.
  if (opt.SizeOfHeaders > file.size()) fail("SizeOfHeaders is larger than the file");

  info.sectionTableOffset = info.optionalHeaderOffset + optionalSize;
  const std::uint64_t tableEnd =
      info.sectionTableOffset + std::uint64_t{info.file.NumberOfSections} * sizeof(pe::SectionHeader);
  // The table ends within SizeOfHeaders, and SizeOfHeaders is no larger than the file, so every
  // header read below is in range.
  if (tableEnd > opt.SizeOfHeaders) fail("the section table runs past SizeOfHeaders");
  for (std::uint16_t i = 0; i < info.file.NumberOfSections; ++i) {
    const auto section = readRecord<pe::SectionHeader>(
        file, info.sectionTableOffset + std::size_t{i} * sizeof(pe::SectionHeader), "a section header");
    if (fileEnd(section) > file.size()) {
      fail("section " + sectionName(section) + " has file data past the end of the file");
    }
    info.sections.push_back(section);
  }
  return info;
}

Bytes withSlotSection(std::span<const std::uint8_t> input, std::span<const std::uint8_t> area) {
  PeInfo info = parsePe(input);
  pe::OptionalHeader64& opt = info.optional;
  // Only with equal alignments can one aligned value be both the new section's file offset and its
  // address.
  if (opt.FileAlignment != opt.SectionAlignment) {
    fail("file alignment " + std::to_string(opt.FileAlignment) + " differs from section alignment " +
         std::to_string(opt.SectionAlignment) +
         ": link with equal alignments, so that file offsets equal offsets in memory");
  }
  const std::uint32_t alignment = opt.SectionAlignment;

  // A slot section written earlier is dropped and written anew.
  std::optional<pe::SectionHeader> oldSlots;
  // Only a slot section in last place is replaced; one anywhere else fails below.
  if (!info.sections.empty() && isSlotSection(info.sections.back())) {
    oldSlots = info.sections.back();
    info.sections.pop_back();
  }
  for (const pe::SectionHeader& section : info.sections) {
    if (isSlotSection(section)) fail("the file has a slot section that is not its last section");
  }

  // keptEnd is where the kept file data end, firstData is the lowest raw-data offset (the section
  // table must stay below it) and memoryTop is the highest end in memory.
  std::uint64_t keptEnd = opt.SizeOfHeaders;
  std::uint64_t firstData = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t memoryTop = opt.SizeOfHeaders;
  for (const pe::SectionHeader& section : info.sections) {
    keptEnd = std::max(keptEnd, fileEnd(section));
    if (section.SizeOfRawData != 0) firstData = std::min<std::uint64_t>(firstData, section.PointerToRawData);
    memoryTop = std::max(memoryTop, memoryEnd(section));
  }

  // Bytes past the sections' data would be lost (or land inside the slot
  // section): only zero padding and the old slot section may lie there.
  for (std::size_t i = keptEnd; i < input.size(); ++i) {
    // The old slot section's bytes may be non-zero, since the area replaces them.
    const bool inOldSlots = oldSlots && i >= oldSlots->PointerToRawData && i < fileEnd(*oldSlots);
    if (!inOldSlots && input[i] != 0) {
      fail("the file has data after its last section (a signature or debug data?) at offset " +
           std::to_string(i) + "; link without it");
    }
  }

  // The new header goes just after the kept headers; when an old slot section was dropped, this is
  // its old header's place, which is overwritten.
  const std::size_t headerOffset = info.sectionTableOffset + info.sections.size() * sizeof(pe::SectionHeader);
  const std::uint64_t tableEnd = headerOffset + sizeof(pe::SectionHeader);
  // The new header must end within SizeOfHeaders and before any section's data.
  if (tableEnd > opt.SizeOfHeaders || tableEnd > firstData) {
    fail("no room for another section header: the section table would end at " + std::to_string(tableEnd) +
         ", past the headers (" + std::to_string(std::min<std::uint64_t>(opt.SizeOfHeaders, firstData)) + ")");
  }
  // With no old slot section the bytes must be zero; with one, they are its old header and may
  // hold anything.
  if (!oldSlots && std::any_of(input.begin() + headerOffset, input.begin() + tableEnd,
                               [](std::uint8_t b) { return b != 0; })) {
    fail("no room for another section header: the bytes after the section table are in use");
  }

  // The first aligned address past every section: a memoryTop of 1003h with alignment 1000h gives
  // 2000h.
  const std::uint64_t address = alignUp(memoryTop, alignment);
  // The section's file offset must equal its address, so kept file data reaching past that address
  // cannot be placed.
  if (address < keptEnd) {
    fail("the sections' file data reach past their memory layout; the slot section's file offset "
         "could not equal its address");
  }
  // An empty area still gets one alignment unit; a 5000-byte area with alignment 4096 gets 8192.
  const std::uint64_t rawSize = alignUp(std::max<std::size_t>(area.size(), 1), alignment);
  // Address and size are 32-bit fields in the section header.
  if (address + rawSize > std::numeric_limits<std::uint32_t>::max()) fail("the image would exceed 4 GiB");

  pe::SectionHeader slots{};
  std::memcpy(slots.Name, kSlotSectionName, sizeof kSlotSectionName - 1);
  slots.VirtualAddress = static_cast<std::uint32_t>(address);
  slots.PointerToRawData = static_cast<std::uint32_t>(address);
  slots.VirtualSize = static_cast<std::uint32_t>(rawSize);
  slots.SizeOfRawData = static_cast<std::uint32_t>(rawSize);
  slots.Characteristics = kSlotSectionCharacteristics;

  std::uint32_t initializedData = opt.SizeOfInitializedData;
  // The old slot section's size is taken off first, clamped at zero, so that a rewrite does not
  // count both sections.
  if (oldSlots) initializedData -= std::min(initializedData, oldSlots->SizeOfRawData);
  opt.SizeOfInitializedData = initializedData + slots.SizeOfRawData;
  // The slot section has the highest address, so the image ends where it ends.
  opt.SizeOfImage = slots.VirtualAddress + slots.VirtualSize;
  info.file.NumberOfSections = static_cast<std::uint16_t>(info.sections.size() + 1);

  // Cutting at keptEnd drops the old slot data and the trailing zeros; zeros then pad up to the
  // address, the area follows and zeros pad it to rawSize.
  Bytes out(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(keptEnd));
  out.resize(address, 0);
  out.insert(out.end(), area.begin(), area.end());
  out.resize(address + rawSize, 0);
  writeRecord(out, info.peOffset + 4, info.file);
  writeRecord(out, headerOffset, slots);
  // A checksum is computed only for an input that had one, and the field is zeroed first as
  // peChecksum expects.
  const bool hadChecksum = opt.CheckSum != 0;
  opt.CheckSum = 0;
  // Only the declared header size is written back, so the section table after it is left
  // untouched.
  std::memcpy(out.data() + info.optionalHeaderOffset, &opt, info.file.SizeOfOptionalHeader);
  if (hadChecksum) {
    const std::size_t checksumOffset = info.optionalHeaderOffset + offsetof(pe::OptionalHeader64, CheckSum);
    const std::uint32_t checksum = peChecksum(out);
    std::memcpy(out.data() + checksumOffset, &checksum, sizeof checksum);
  }
  return out;
}

std::span<const std::uint8_t> slotSectionBytes(std::span<const std::uint8_t> file) {
  const PeInfo info = parsePe(file);
  if (info.sections.empty() || !isSlotSection(info.sections.back())) {
    fail("the last section is not a slot section");
  }
  const pe::SectionHeader& slots = info.sections.back();
  // parsePe has checked that this section's file data ends within the file.
  return file.subspan(slots.PointerToRawData, slots.SizeOfRawData);
}

}  // namespace image_slots
