// The pack records a packaging tool appends to the front-end application's
// file, and their bounded readers. Every reader takes the whole file and
// answers only for a record that lies inside it.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
struct RomPackInfo {
  CHAR8 Signature[9];  // "$ROM_PACK"
  UINT32 DataOffset;   // first BIOS image, from the header's first byte
  UINT32 DataSize;
  CHAR8 DefaultArguments[49];  // added to every command line of a package run
  CHAR8 AllowedOptions[256];   // blank-separated, each with '-' or '/'
};
static_assert(sizeof(RomPackInfo) == 322);

struct ExtPackHeader {
  CHAR8 Signature[9];  // "$EXT_PACK"
  UINT8 Reserved[4];
  UINT8 BiosCount;  // the ROM pack's own image included
  // CHAR8 FileName[]: the first image's file name, NUL-terminated
};
static_assert(sizeof(ExtPackHeader) == 14);

struct ExtRomHdr {
  CHAR8 Signature[9];  // "$ROM_P" + two decimal digits + "_"
  UINT32 DataOffset;   // from this header's first byte
  UINT32 DataSize;
  // CHAR8 pcFilename[]: NUL-terminated
};
static_assert(sizeof(ExtRomHdr) == 17);

struct IniPackHeader {
  CHAR8 Signature[9];  // "$INI_PACK"
  UINT32 DataOffset;
  UINT32 DataSize;
};
static_assert(sizeof(IniPackHeader) == 17);

inline constexpr UINT16 RESOURCE_CHECK_CODE = 0x55AA;
inline constexpr UINT32 RESOURCE_NAME_BYTES = 48;
struct ExtResourceHeader {
  CHAR8 Signature[10];  // "$EXT_RESRC"
  UINT16 CheckCode;     // 55AAh, else the record is skipped
  UINT32 DataSize;
  CHAR8 Name[RESOURCE_NAME_BYTES];
  // DataSize bytes of the file follow
};
static_assert(sizeof(ExtResourceHeader) == 64);
#pragma pack(pop)

// The longest file name a pack may give (its field ends with the file).
inline constexpr UINT32 PACK_FILE_NAME_BYTES = 256;

// First occurrence of each record whose fixed header lies inside the file.
BOOLEAN FindRomPackHeader(const VOID *File, UINT32 Size, UINT32 *Offset);
BOOLEAN FindExtPackHeader(const VOID *File, UINT32 Size, UINT32 *Offset);
BOOLEAN FindIniPackHeader(const VOID *File, UINT32 Size, UINT32 *Offset);
// The further image Number (1..99): "$ROM_P" + Number / 10 + Number % 10 + "_".
BOOLEAN FindRomPackByIndex(const VOID *File, UINT32 Size, UINT32 Number, UINT32 *Offset);
// The next "$EXT_RESRC" record at or after From whose header lies in the file.
BOOLEAN FindResourceRecord(const VOID *File, UINT32 Size, UINT32 From, UINT32 *Offset);

// Whether DataSize bytes at HeaderOffset + DataOffset lie inside the file.
BOOLEAN IsPackDataInFile(UINT32 FileSize, UINT32 HeaderOffset, UINT32 DataOffset, UINT32 DataSize);
// Copies the NUL-terminated name at At (at most FieldBytes, never past the
// file) into Name. FALSE unless it is a plain file name: terminated within
// its field, not empty, no '\', '/', ':', "..", no control characters.
BOOLEAN ReadPackFileName(const VOID *File, UINT32 Size, UINT32 At, UINT32 FieldBytes, CHAR8 *Name,
                         UINT32 NameSize);
// The "Package invalid" error of the package readers.
VOID ShowPackageInvalid();
