// PE32+ header records as they lie in the file (little-endian, packed).
#pragma once

#include <cstdint>

namespace image_slots::pe {

inline constexpr std::uint16_t kDosMagic = 0x5A4D;  // "MZ"
inline constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
inline constexpr std::uint16_t kMachineX64 = 0x8664;
inline constexpr std::uint16_t kPe32PlusMagic = 0x20B;
inline constexpr std::uint16_t kSubsystemEfiBootServiceDriver = 11;
// OptionalHeader64 always has room for this many directories; parsePe copies only
// SizeOfOptionalHeader bytes into it, so the directories a file leaves out read as zero.
inline constexpr std::uint32_t kDataDirectoryCount = 16;

inline constexpr std::uint16_t kFileExecutableImage = 0x0002;
inline constexpr std::uint16_t kFileLargeAddressAware = 0x0020;

// Section flags are ORed into SectionHeader::Characteristics: the slot section takes initialized
// data, read and write, and the minimal image's code section takes code, execute and read.
inline constexpr std::uint32_t kScnCode = 0x00000020;
inline constexpr std::uint32_t kScnInitializedData = 0x00000040;
inline constexpr std::uint32_t kScnExecute = 0x20000000;
inline constexpr std::uint32_t kScnRead = 0x40000000;
inline constexpr std::uint32_t kScnWrite = 0x80000000;

#pragma pack(push, 1)

// Of these fields the tool reads or sets only e_magic and e_lfanew; buildMinimalPe leaves the rest
// zero.
struct DosHeader {
  std::uint16_t e_magic;
  std::uint16_t e_cblp;
  std::uint16_t e_cp;
  std::uint16_t e_crlc;
  std::uint16_t e_cparhdr;
  std::uint16_t e_minalloc;
  std::uint16_t e_maxalloc;
  std::uint16_t e_ss;
  std::uint16_t e_sp;
  std::uint16_t e_csum;
  std::uint16_t e_ip;
  std::uint16_t e_cs;
  std::uint16_t e_lfarlc;
  std::uint16_t e_ovno;
  std::uint16_t e_res[4];
  std::uint16_t e_oemid;
  std::uint16_t e_oeminfo;
  std::uint16_t e_res2[10];
  std::uint32_t e_lfanew;  // at 3Ch: where "PE\0\0" lies
};
static_assert(sizeof(DosHeader) == 64);

// Lies right after the four-byte signature at e_lfanew; withSlotSection rewrites it there to raise
// NumberOfSections by one.
struct FileHeader {
  std::uint16_t Machine;
  std::uint16_t NumberOfSections;
  std::uint32_t TimeDateStamp;
  std::uint32_t PointerToSymbolTable;
  std::uint32_t NumberOfSymbols;
  std::uint16_t SizeOfOptionalHeader;
  std::uint16_t Characteristics;
};
static_assert(sizeof(FileHeader) == 20);

struct DataDirectory {
  std::uint32_t VirtualAddress;
  std::uint32_t Size;
};
static_assert(sizeof(DataDirectory) == 8);

// The largest layout: a file may declare a shorter optional header, down to the 112 fixed bytes,
// so code copies only SizeOfOptionalHeader bytes into or out of this record.
struct OptionalHeader64 {
  std::uint16_t Magic;
  std::uint8_t MajorLinkerVersion;
  std::uint8_t MinorLinkerVersion;
  std::uint32_t SizeOfCode;
  std::uint32_t SizeOfInitializedData;
  std::uint32_t SizeOfUninitializedData;
  std::uint32_t AddressOfEntryPoint;
  std::uint32_t BaseOfCode;
  std::uint64_t ImageBase;
  std::uint32_t SectionAlignment;
  std::uint32_t FileAlignment;
  std::uint16_t MajorOperatingSystemVersion;
  std::uint16_t MinorOperatingSystemVersion;
  std::uint16_t MajorImageVersion;
  std::uint16_t MinorImageVersion;
  std::uint16_t MajorSubsystemVersion;
  std::uint16_t MinorSubsystemVersion;
  std::uint32_t Win32VersionValue;
  std::uint32_t SizeOfImage;
  std::uint32_t SizeOfHeaders;
  std::uint32_t CheckSum;
  std::uint16_t Subsystem;
  std::uint16_t DllCharacteristics;
  std::uint64_t SizeOfStackReserve;
  std::uint64_t SizeOfStackCommit;
  std::uint64_t SizeOfHeapReserve;
  std::uint64_t SizeOfHeapCommit;
  std::uint32_t LoaderFlags;
  std::uint32_t NumberOfRvaAndSizes;
  DataDirectory DataDirectories[kDataDirectoryCount];
};
// The 112 fixed bytes plus 16 directories of 8 bytes each make 240; a field that changes size
// stops the build here, before any file could be misread.
static_assert(sizeof(OptionalHeader64) == 240);
// The fixed fields, without the data directories.
inline constexpr std::uint32_t kOptionalHeaderFixedSize = 112;

// Name is eight bytes with no terminator when all eight are used, which is why sectionName
// searches it with a bound.
struct SectionHeader {
  char Name[8];
  std::uint32_t VirtualSize;
  std::uint32_t VirtualAddress;
  std::uint32_t SizeOfRawData;
  std::uint32_t PointerToRawData;
  std::uint32_t PointerToRelocations;
  std::uint32_t PointerToLinenumbers;
  std::uint16_t NumberOfRelocations;
  std::uint16_t NumberOfLinenumbers;
  std::uint32_t Characteristics;
};
static_assert(sizeof(SectionHeader) == 40);

#pragma pack(pop)

}  // namespace image_slots::pe
