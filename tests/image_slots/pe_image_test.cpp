/*
 * Checks the PE32+ helpers that keep the slot area in a driver's last section: buildMinimalPe
 * makes a small code-plus-slots file, withSlotSection replaces or adds the slot section, and
 * slotSectionBytes reads it back. Headers are re-read here from fixed offsets, independently of
 * parsePe, and expectSlotSectionLast states the layout every result must have. Corrupted copies of
 * a good file check that each refusal arrives as a PeError carrying a telling message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "image_slots/pe_image.h"

namespace image_slots {
namespace {

using ::testing::HasSubstr;

// memcpy reads the record from any offset with no alignment requirement; the caller must keep
// offset + sizeof within the file.
template <typename Record>
Record recordAt(const Bytes& file, std::size_t offset) {
  Record record;
  std::memcpy(&record, file.data() + offset, sizeof record);
  return record;
}

// The writing counterpart of recordAt, under the same bounds rule.
template <typename Record>
void putRecord(Bytes& file, std::size_t offset, const Record& record) {
  std::memcpy(file.data() + offset, &record, sizeof record);
}

// Reads the headers the way a loader does, independently of parsePe.
struct Headers {
  // File offset of the PE signature, taken from e_lfanew at 0x3C.
  std::size_t pe;
  pe::FileHeader file;
  pe::OptionalHeader64 opt;
  // File offset of the section table.
  std::size_t table;
  std::vector<pe::SectionHeader> sections;
};

Headers headersOf(const Bytes& file) {
  Headers h{};
  // 0x00004550 is "PE\0\0" read little-endian.
  h.pe = recordAt<std::uint32_t>(file, 0x3C);
  EXPECT_EQ(recordAt<std::uint32_t>(file, h.pe), 0x00004550u);
  // The file header follows the 4-byte signature, and the optional header follows the 20-byte file
  // header, 24 bytes in.
  h.file = recordAt<pe::FileHeader>(file, h.pe + 4);
  h.opt = recordAt<pe::OptionalHeader64>(file, h.pe + 24);
  // The section table begins after an optional header of the declared size; each entry is 40
  // bytes.
  h.table = h.pe + 24 + h.file.SizeOfOptionalHeader;
  for (std::size_t i = 0; i < h.file.NumberOfSections; ++i) {
    h.sections.push_back(recordAt<pe::SectionHeader>(file, h.table + i * 40));
  }
  return h;
}

// What every file with a slot section must satisfy for the driver to find its slots.
void expectSlotSectionLast(const Bytes& file, std::span<const std::uint8_t> area) {
  const Headers h = headersOf(file);
  ASSERT_FALSE(h.sections.empty());
  const pe::SectionHeader& slots = h.sections.back();
  EXPECT_EQ(sectionName(slots), ".slots");
  EXPECT_EQ(h.opt.FileAlignment, h.opt.SectionAlignment);
  // Together with equal alignments, this puts slot data at the same offset in the file and in
  // memory.
  EXPECT_EQ(slots.PointerToRawData, slots.VirtualAddress);
  EXPECT_EQ(slots.VirtualAddress % h.opt.SectionAlignment, 0u);
  EXPECT_GE(slots.SizeOfRawData, area.size());
  EXPECT_EQ(slots.SizeOfRawData % h.opt.FileAlignment, 0u);
  // 0xC0000040 marks initialized data that is readable and writable.
  EXPECT_EQ(slots.Characteristics, 0xC0000040u);
  // The loaded image ends exactly where the slot section ends.
  EXPECT_EQ(h.opt.SizeOfImage, slots.VirtualAddress + slots.VirtualSize);
  EXPECT_GE(slots.VirtualSize, area.size());
  // The file ends exactly at the slot section's raw data, with nothing after it.
  EXPECT_EQ(file.size(), std::size_t{slots.PointerToRawData} + slots.SizeOfRawData);
  // Every earlier section, measured by the larger of its memory size and its file size, ends at or
  // before the slot section.
  for (std::size_t i = 0; i + 1 < h.sections.size(); ++i) {
    EXPECT_LE(h.sections[i].VirtualAddress + std::max(h.sections[i].VirtualSize, h.sections[i].SizeOfRawData),
              slots.VirtualAddress);
  }
  ASSERT_GE(file.size(), slots.PointerToRawData + area.size());
  EXPECT_TRUE(std::equal(area.begin(), area.end(), file.begin() + slots.PointerToRawData));
}

TEST(MinimalPe, HasCodeThenSlotsWithEqualAlignments) {
  const Bytes area = SlotArea().build();
  const Bytes file = buildMinimalPe(area);
  // 0x5A4D is "MZ" read little-endian.
  EXPECT_EQ(recordAt<std::uint16_t>(file, 0), 0x5A4D);
  const Headers h = headersOf(file);
  // 0x8664 is x64, magic 0x20B is PE32+, and subsystem 11 is an EFI boot service driver.
  EXPECT_EQ(h.file.Machine, 0x8664);
  EXPECT_EQ(h.opt.Magic, 0x20B);
  EXPECT_EQ(h.opt.Subsystem, 11);
  EXPECT_EQ(h.opt.SectionAlignment, 4096u);
  EXPECT_EQ(h.opt.SizeOfHeaders, 4096u);
  ASSERT_EQ(h.file.NumberOfSections, 2);
  EXPECT_EQ(sectionName(h.sections[0]), ".text");
  // Execution starts at the first byte of .text.
  EXPECT_EQ(h.opt.AddressOfEntryPoint, h.sections[0].VirtualAddress);
  EXPECT_EQ(file[h.sections[0].PointerToRawData], 0x31);  // xor eax, eax
  // The headers take 0x1000 and one page of code follows, so the slots start at 0x2000.
  EXPECT_EQ(h.sections[1].VirtualAddress, 0x2000u);
  EXPECT_EQ(h.opt.SizeOfInitializedData, h.sections[1].SizeOfRawData);
  expectSlotSectionLast(file, area);

  const std::span<const std::uint8_t> slots = slotSectionBytes(file);
  // The default slot area fits in a single page.
  EXPECT_EQ(slots.size(), 4096u);
  EXPECT_EQ(scanSlotArea(slots).size(), kSlotCount);
}

TEST(MinimalPe, CodeAndLargeAreaSpanSeveralPages) {
  SlotArea builder;
  builder.setData(SlotId::Bios, Bytes(9000, 0x5A));
  const Bytes area = builder.build();
  const Bytes code(5000, 0x90);
  const Bytes file = buildMinimalPe(area, code);
  const Headers h = headersOf(file);
  // 5000 bytes of code round up to two pages (8192), so the slots start at 0x1000 + 0x2000 =
  // 0x3000; the area with 9000 bytes of BIOS data rounds up to three pages (12288).
  EXPECT_EQ(h.sections[0].SizeOfRawData, 8192u);
  EXPECT_EQ(h.sections[1].VirtualAddress, 0x3000u);
  EXPECT_EQ(h.sections[1].SizeOfRawData, 12288u);
  expectSlotSectionLast(file, area);
}

TEST(SlotSectionRewrite, ReplacesTheSlotSectionInsteadOfAppending) {
  const Bytes first = buildMinimalPe(SlotArea().build());
  SlotArea filled;
  filled.setData(SlotId::Ini, Bytes(6000, 'i'));
  const Bytes bigArea = filled.build();
  const Bytes second = withSlotSection(first, bigArea);
  expectSlotSectionLast(second, bigArea);
  Headers h = headersOf(second);
  // Still two sections: the old slot section was replaced, with no new section added after it.
  EXPECT_EQ(h.file.NumberOfSections, 2);
  // The area with 6000 bytes of INI data rounds up to two pages, and that is all the initialized
  // data.
  EXPECT_EQ(h.opt.SizeOfInitializedData, 8192u);

  // Back to a small area: the file shrinks again.
  const Bytes small = SlotArea().omit(SlotId::Ec).build();
  const Bytes third = withSlotSection(second, small);
  expectSlotSectionLast(third, small);
  h = headersOf(third);
  EXPECT_EQ(h.file.NumberOfSections, 2);
  // Shrinking back restores the first file's size and a single page of initialized data.
  EXPECT_EQ(third.size(), first.size());
  EXPECT_EQ(h.opt.SizeOfInitializedData, 4096u);
}

TEST(SlotSectionRewrite, PadsPastSectionsWithoutFileData) {
  // A .bss-like section (memory only) between the code and the slots, as the
  // linker makes for zero-initialised data.
  Bytes file = buildMinimalPe(SlotArea().build());
  Headers h = headersOf(file);
  // Overwrites the slot section's header with a memory-only section spanning 0x2000 to 0x4100, and
  // cutting the file at 0x2000 drops the old slot data.
  pe::SectionHeader bss{};
  std::memcpy(bss.Name, ".data", 5);
  bss.VirtualAddress = 0x2000;
  bss.VirtualSize = 0x2100;
  // 0xC0000080 marks uninitialized data that is readable and writable.
  bss.Characteristics = 0xC0000080;
  putRecord(file, h.table + 40, bss);
  h.file.NumberOfSections = 2;
  putRecord(file, h.pe + 4, h.file);
  file.resize(0x2000);

  const Bytes area = SlotArea().build();
  const Bytes out = withSlotSection(file, area);
  expectSlotSectionLast(out, area);
  // The slots go past the memory-only section: 0x4100 rounded up to the next page is 0x5000.
  EXPECT_EQ(headersOf(out).sections.back().VirtualAddress, 0x5000u);
  // And again, over the zero padding the first rewrite left.
  expectSlotSectionLast(withSlotSection(out, area), area);
}

// A 16-bit folded sum of the file with the checksum field as zero, plus its length.
std::uint32_t referenceChecksum(Bytes file, std::size_t checksumOffset) {
  std::memset(file.data() + checksumOffset, 0, 4);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 2) {
    sum += recordAt<std::uint16_t>(file, i);
    // Folds the carry back into 16 bits after every word.
    sum = (sum >> 16) + (sum & 0xFFFF);
  }
  // The file length is added after the folding.
  return sum + static_cast<std::uint32_t>(file.size());
}

TEST(SlotSectionRewrite, KeepsAChecksumValidWhenTheInputHadOne) {
  Bytes file = buildMinimalPe(SlotArea().build());
  const Headers h = headersOf(file);
  const std::size_t checksumOffset = h.pe + 24 + offsetof(pe::OptionalHeader64, CheckSum);
  // buildMinimalPe leaves the checksum at zero.
  EXPECT_EQ(recordAt<std::uint32_t>(file, checksumOffset), 0u);
  // A nonzero checksum marks the input as having one, so the rewrite is expected to store a fresh,
  // valid sum.
  putRecord<std::uint32_t>(file, checksumOffset, 1);

  SlotArea filled;
  filled.setData(SlotId::Bios, Bytes(100, 0xC3));
  const Bytes out = withSlotSection(file, filled.build());
  EXPECT_EQ(recordAt<std::uint32_t>(out, checksumOffset), referenceChecksum(out, checksumOffset));
}

// A named corruption of a good file, together with part of the message its refusal should give.
struct Corruption {
  const char* what;
  std::function<void(Bytes&, const Headers&)> apply;
  const char* message;  // part of the error text
};

// Each helper starts from the header values read from the good file, changes a copy, and writes it
// back at its place.
void setOptional(Bytes& f, const Headers& h, const std::function<void(pe::OptionalHeader64&)>& change) {
  pe::OptionalHeader64 opt = h.opt;
  change(opt);
  putRecord(f, h.pe + 24, opt);
}

void setFile(Bytes& f, const Headers& h, const std::function<void(pe::FileHeader&)>& change) {
  pe::FileHeader header = h.file;
  change(header);
  putRecord(f, h.pe + 4, header);
}

// Section i's header sits at table + i * 40.
void setSection(Bytes& f, const Headers& h, std::size_t i, const std::function<void(pe::SectionHeader&)>& change) {
  pe::SectionHeader section = h.sections[i];
  change(section);
  putRecord(f, h.table + i * 40, section);
}

TEST(SlotSectionRewrite, RefusesFilesItCannotExtendSafely) {
  const std::vector<Corruption> cases = {
      {"empty file", [](Bytes& f, const Headers&) { f.clear(); }, "past the end"},
      {"no MZ", [](Bytes& f, const Headers&) { f[0] = 'X'; }, "MZ"},
      {"e_lfanew past the end", [](Bytes& f, const Headers&) { putRecord<std::uint32_t>(f, 0x3C, 0xFFFFFFF0); },
       "past the end"},
      {"no PE signature", [](Bytes& f, const Headers& h) { f[h.pe] = 'X'; }, "\"PE\""},
      {"PE32 image", [](Bytes& f, const Headers& h) { setOptional(f, h, [](auto& o) { o.Magic = 0x10B; }); },
       "PE32+"},
      {"optional header too small",
       [](Bytes& f, const Headers& h) { setFile(f, h, [](auto& fh) { fh.SizeOfOptionalHeader = 100; }); },
       "optional header size"},
      {"too many data directories",
       [](Bytes& f, const Headers& h) { setOptional(f, h, [](auto& o) { o.NumberOfRvaAndSizes = 17; }); },
       "data directories"},
      {"section table past the headers",
       [](Bytes& f, const Headers& h) { setFile(f, h, [](auto& fh) { fh.NumberOfSections = 0xFFFF; }); },
       "section table"},
      {"section data past the end",
       [](Bytes& f, const Headers& h) { setSection(f, h, 0, [](auto& s) { s.SizeOfRawData = 0xFFFFF000; }); },
       "past the end of the file"},
      {"alignment not a power of two",
       [](Bytes& f, const Headers& h) {
         // 3000 is not a power of two; both alignments are set so that they stay equal and the
         // power-of-two rule is the one that refuses.
         setOptional(f, h, [](auto& o) { o.SectionAlignment = o.FileAlignment = 3000; });
       },
       "power of two"},
      {"file alignment below section alignment",
       [](Bytes& f, const Headers& h) { setOptional(f, h, [](auto& o) { o.FileAlignment = 512; }); },
       "differs from section alignment"},
      {"slot section not last",
       [](Bytes& f, const Headers& h) { setSection(f, h, 0, [](auto& s) { std::memcpy(s.Name, ".slots", 6); }); },
       "not its last section"},
      {"no room for another section header",
       [](Bytes& f, const Headers& h) {
         // Renaming the slot section leaves none, so the rewrite must add a header, but
         // SizeOfHeaders ending right after the two existing entries leaves no room for it.
         setSection(f, h, 1, [](auto& s) { std::memcpy(s.Name, ".data\0\0", 7); });
         setOptional(f, h, [&](auto& o) { o.SizeOfHeaders = static_cast<std::uint32_t>(h.table + 2 * 40); });
       },
       "no room for another section header"},
      {"bytes after the section table in use",
       [](Bytes& f, const Headers& h) {
         setSection(f, h, 1, [](auto& s) { std::memcpy(s.Name, ".data\0\0", 7); });
         // A nonzero byte where a third section header would have to go.
         f[h.table + 2 * 40 + 7] = 0xAB;
       },
       "in use"},
      {"data after the last section", [](Bytes& f, const Headers&) { f.insert(f.end(), 16, 0x55); },
       "data after its last section"},
  };
  // The good file and its headers are shared by all cases; each case corrupts a fresh copy of
  // them.
  const Bytes good = buildMinimalPe(SlotArea().build());
  const Headers h = headersOf(good);
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.apply(bad, h);
    // Only a PeError counts as a refusal, and its message must contain the case's text.
    try {
      withSlotSection(bad, SlotArea().build());
      ADD_FAILURE() << "accepted";
    } catch (const PeError& e) {
      EXPECT_THAT(std::string(e.what()), HasSubstr(c.message)) << e.what();
    }
  }
}

// Unlike the 16 bytes of 0x55 refused above, a page of zeros after the last section is accepted.
TEST(SlotSectionRewrite, AcceptsZeroPaddingAfterTheLastSection) {
  Bytes file = buildMinimalPe(SlotArea().build());
  file.insert(file.end(), 4096, 0);
  const Bytes area = SlotArea().build();
  expectSlotSectionLast(withSlotSection(file, area), area);
}

TEST(SlotSectionBytes, RefusesAFileWithoutSlotSection) {
  Bytes file = buildMinimalPe(SlotArea().build());
  const Headers h = headersOf(file);
  // Renaming the last section leaves no ".slots" section to read.
  setSection(file, h, 1, [](auto& s) { std::memcpy(s.Name, ".data\0\0", 7); });
  EXPECT_THROW(slotSectionBytes(file), PeError);
}

}  // namespace
}  // namespace image_slots
