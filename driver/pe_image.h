// The few PE32+ records the image-slot scan reads from the loaded image.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
struct PeFileHeader {
  UINT16 Machine;
  UINT16 NumberOfSections;
  UINT32 TimeDateStamp;
  UINT32 PointerToSymbolTable;
  UINT32 NumberOfSymbols;
  UINT16 SizeOfOptionalHeader;
  UINT16 Characteristics;
};
static_assert(sizeof(PeFileHeader) == 20);

struct PeSectionHeader {
  UINT8 Name[8];
  UINT32 VirtualSize;
  UINT32 VirtualAddress;
  UINT32 SizeOfRawData;
  UINT32 PointerToRawData;
  UINT32 PointerToRelocations;
  UINT32 PointerToLinenumbers;
  UINT16 NumberOfRelocations;
  UINT16 NumberOfLinenumbers;
  UINT32 Characteristics;
};
static_assert(sizeof(PeSectionHeader) == 40);
#pragma pack(pop)

inline constexpr UINT32 kPeHeaderOffsetField = 0x3C;  // DOS header: offset of "PE\0\0"
inline constexpr UINT32 kPeSignatureSize = 4;
