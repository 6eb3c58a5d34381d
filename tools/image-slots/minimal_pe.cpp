// A small PE32+ driver image built from scratch, for loaders in host tests.
#include <cstring>

#include "image_slots/pe_image.h"

namespace image_slots {
namespace {

// One value serves as file alignment, section alignment and SizeOfHeaders, so the headers fill
// exactly the first page and withSlotSection's demand for equal alignments holds.
constexpr std::uint32_t kAlignment = 4096;
constexpr std::uint32_t kPeOffset = sizeof(pe::DosHeader);
constexpr std::uint32_t kCodeAddress = kAlignment;  // right after the headers
constexpr std::uint8_t kReturnSuccess[] = {0x31, 0xC0, 0xC3};  // xor eax, eax; ret

// Rounds up to whole pages: a 3-byte stub gives 4096, 4097 bytes give 8192.
std::uint32_t alignUp(std::size_t value) {
  return static_cast<std::uint32_t>((value + kAlignment - 1) / kAlignment * kAlignment);
}

}  // namespace

Bytes buildMinimalPe(std::span<const std::uint8_t> area, std::span<const std::uint8_t> code) {
  // An empty span gets the stub, so codeSize is never zero and the code section always has data.
  if (code.empty()) code = kReturnSuccess;
  const std::uint32_t codeSize = alignUp(code.size());

  pe::DosHeader dos{};
  dos.e_magic = pe::kDosMagic;
  dos.e_lfanew = kPeOffset;

  pe::FileHeader file{};
  file.Machine = pe::kMachineX64;
  // withSlotSection later adds the slot section and raises this count to 2.
  file.NumberOfSections = 1;
  file.SizeOfOptionalHeader = sizeof(pe::OptionalHeader64);
  file.Characteristics = pe::kFileExecutableImage | pe::kFileLargeAddressAware;

  pe::OptionalHeader64 opt{};
  opt.Magic = pe::kPe32PlusMagic;
  opt.SizeOfCode = codeSize;
  opt.AddressOfEntryPoint = kCodeAddress;
  opt.BaseOfCode = kCodeAddress;
  opt.ImageBase = 0x10000000;
  opt.SectionAlignment = kAlignment;
  opt.FileAlignment = kAlignment;
  opt.MajorSubsystemVersion = 1;
  // SizeOfImage and SizeOfInitializedData cover the code only here; withSlotSection raises them
  // for the slot section.
  opt.SizeOfImage = kCodeAddress + codeSize;
  opt.SizeOfHeaders = kAlignment;
  opt.Subsystem = pe::kSubsystemEfiBootServiceDriver;
  opt.SizeOfStackReserve = 0x100000;
  opt.SizeOfStackCommit = 0x1000;
  opt.SizeOfHeapReserve = 0x100000;
  opt.SizeOfHeapCommit = 0x1000;
  opt.NumberOfRvaAndSizes = pe::kDataDirectoryCount;

  pe::SectionHeader text{};
  std::memcpy(text.Name, ".text", 5);
  text.VirtualSize = static_cast<std::uint32_t>(code.size());
  text.VirtualAddress = kCodeAddress;
  text.SizeOfRawData = codeSize;
  text.PointerToRawData = kCodeAddress;
  text.Characteristics = pe::kScnCode | pe::kScnExecute | pe::kScnRead;

  // The headers take 64 + 4 + 20 + 240 + 40 = 368 bytes, so the zeros after the section table
  // leave the room withSlotSection needs for the new section header.
  Bytes image(kCodeAddress + codeSize, 0);
  std::size_t at = 0;
  auto put = [&](const void* record, std::size_t size) {
    std::memcpy(image.data() + at, record, size);
    at += size;
  };
  put(&dos, sizeof dos);
  put(&pe::kPeSignature, sizeof pe::kPeSignature);
  put(&file, sizeof file);
  put(&opt, sizeof opt);
  put(&text, sizeof text);
  std::memcpy(image.data() + kCodeAddress, code.data(), code.size());
  // CheckSum stays 0, so withSlotSection computes no checksum for this image.
  return withSlotSection(image, area);
}

}  // namespace image_slots
