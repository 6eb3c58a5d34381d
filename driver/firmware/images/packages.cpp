// Package mode: the packs of the front-end file read once per shell run.
#include "firmware/images/packages.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "control/config/multi_fd.h"
#include "control/files/files.h"
#include "firmware/images/pack_records.h"
#include "uefi/memory.h"
#include "uefi/print.h"
#include "uefi/strings.h"

namespace {

// Only TakeRomPack sets this to 1, so package mode means a ROM pack header was found in the
// front-end file.
UINT8 PackageMode = 0;
UINT8 *PackageFile = NULL;  // the front-end file, kept while in package mode
UINT32 PackageFileSize = 0;
// A copy of the ROM pack header; GetPackageArguments hands out pointers into it.
RomPackInfo RomPack = {};
CHAR8 *PackIniText = NULL;  // the INI pack's text, turned back
UINT32 PackIniTextSize = 0;

// The packer rotates every byte of the INI text left by one bit.
UINT8 RotateRight1(UINT8 Byte) { return static_cast<UINT8>((Byte >> 1) | (Byte << 7)); }

// Undoes the packer's rotation in place, byte by byte: 0x83 becomes 0xC1.
VOID RestoreIniPackData(CHAR8 *Text, UINT32 Size) {
  for (UINT32 i = 0; i < Size; ++i) Text[i] = static_cast<CHAR8>(RotateRight1(static_cast<UINT8>(Text[i])));
}

// Takes ownership of File: the buffer is kept as PackageFile, so SetPackageStatus does not free
// it. FindRomPackHeader has already bounded the header inside the file.
VOID TakeRomPack(UINT8 *File, UINT32 Size, UINT32 At) {
  LogMessage(LogLevelDetail, u"signature #ROM_PACK found. (0x%X)\r\n", At);
  PackageMode = 1;
  PackageFile = File;
  PackageFileSize = Size;
  CopyBuffer(&RomPack, File + At, sizeof(RomPack));
  // The two texts end inside their fields whatever the file holds.
  RomPack.DefaultArguments[sizeof(RomPack.DefaultArguments) - 1] = 0;
  RomPack.AllowedOptions[sizeof(RomPack.AllowedOptions) - 1] = 0;
  LogMessage(LogLevelDetail, u"===== ROM PACK Info =====\r\n");
  // Only the first 128 of the header's 322 bytes are dumped.
  DumpHexData(&RomPack, 128);
}

// Copies the INI data out, so the text outlives the file buffer even when no ROM pack keeps that
// buffer. An INI pack is read whether or not package mode is on.
VOID TakeIniPack(const UINT8 *File, UINT32 Size, UINT32 At) {
  LogMessage(LogLevelDetail, u"signature #INI_PACK found. (0x%X)\r\n", At);
  LogMessage(LogLevelDetail, u"===== INI PACK Info =====\r\n");
  DumpHexData(File + At, sizeof(IniPackHeader));
  IniPackHeader Header;
  CopyBuffer(&Header, File + At, sizeof(Header));
  // An empty or out-of-file data range leaves PackIniText NULL and its size 0.
  if (!IsPackDataInFile(Size, At, Header.DataOffset, Header.DataSize) || Header.DataSize == 0) {
    LogMessage(LogLevelDetail, u"INI pack data out of file.\r\n");
    return;
  }
  // The allocation is one byte longer than the data and zeroed, so the restored text ends with a
  // NUL.
  PackIniText = static_cast<CHAR8 *>(AllocateZeroMemory(Header.DataSize + 1));
  if (PackIniText == NULL) return;
  CopyBuffer(PackIniText, File + At + Header.DataOffset, Header.DataSize);
  RestoreIniPackData(PackIniText, Header.DataSize);
  PackIniTextSize = Header.DataSize;
}

// A new allocation with Size bytes of the kept file at Offset.
BOOLEAN CopyPackImage(UINT32 HeaderOffset, UINT32 DataOffset, UINT32 DataSize, UINT8 **Image, UINT32 *Size) {
  // DataOffset counts from HeaderOffset, as the record headers give it; a zero size counts as
  // invalid.
  if (DataSize == 0 || !IsPackDataInFile(PackageFileSize, HeaderOffset, DataOffset, DataSize)) return FALSE;
  auto *Copy = static_cast<UINT8 *>(AllocateZeroMemory(DataSize));
  if (Copy == NULL) return FALSE;
  CopyBuffer(Copy, PackageFile + HeaderOffset + DataOffset, DataSize);
  *Image = Copy;
  *Size = DataSize;
  return TRUE;
}

BOOLEAN ReadImageName(UINT32 At, CHAR16 *Name, UINT32 NameChars) {
  CHAR8 Ascii[PACK_FILE_NAME_BYTES] = {};
  // A name with no NUL in its first 256 bytes, or one that is not a plain file name, is refused
  // before conversion.
  if (!ReadPackFileName(PackageFile, PackageFileSize, At, PACK_FILE_NAME_BYTES, Ascii, sizeof(Ascii))) return FALSE;
  AsciiStrToUnicodeStrS(Ascii, Name, NameChars);
  return TRUE;
}

BOOLEAN FailImage(const CHAR16 *Reason) {
  TraceExit("GetInputImageFromPackage", Reason);
  return FALSE;
}

}  // namespace

UINT8 IsPackage() { return PackageMode; }

VOID FreePackage() {
  FreeMemory(&PackageFile);
  FreeMemory(&PackIniText);
  PackageFileSize = 0;
  PackIniTextSize = 0;
  PackageMode = 0;
  // Zeroing RomPack makes the texts from GetPackageArguments empty afterwards.
  ZeroMem(&RomPack, sizeof(RomPack));
}

BOOLEAN SetPackageStatus() {
  TraceEnter("SetPackageStatus");
  // Drops whatever an earlier call kept before the file is read again.
  FreePackage();
  VOID *Data = NULL;
  UINT32 Size = 0;
  if (GetApplicationName() == NULL || !ReadFileToBuffer(GetApplicationName(), &Data, &Size)) {
    TraceExit("SetPackageStatus", u"Read application failed");
    return FALSE;
  }
  auto *File = static_cast<UINT8 *>(Data);
  UINT32 At = 0;
  // TRUE below means only that the file was read; a file without a ROM pack leaves package mode
  // off.
  if (FindRomPackHeader(File, Size, &At)) TakeRomPack(File, Size, At);
  if (FindIniPackHeader(File, Size, &At)) TakeIniPack(File, Size, At);
  // The buffer is freed here unless TakeRomPack kept it.
  if (PackageFile != File) FreeMemory(&File);
  TraceExit("SetPackageStatus");
  return TRUE;
}

VOID GetIniPack(CHAR8 **Text, UINT32 *Size) {
  if (Text != NULL) *Text = PackIniText;
  if (Size != NULL) *Size = PackIniTextSize;
}

VOID GetPackageArguments(CHAR8 **DefaultArguments, CHAR8 **AllowedOptions) {
  // The pointers refer to the module's copy, in which TakeRomPack ended each field with a NUL.
  if (DefaultArguments != NULL) *DefaultArguments = RomPack.DefaultArguments;
  if (AllowedOptions != NULL) *AllowedOptions = RomPack.AllowedOptions;
}

// Image and Size must not be NULL; they are cleared before any check.
BOOLEAN GetInputImageFromPackage(UINT8 **Image, UINT32 *Size) {
  TraceEnter("GetInputImageFromPackage");
  *Image = NULL;
  *Size = 0;
  CHAR16 MultiFdName[MULTI_FD_FILE_NAME_CHARS] = {};
  GetMultiFdFileName(MultiFdName);
  LogMessage(LogLevelDetail, u"MultiFD match filename [%s]\r\n", MultiFdName);

  UINT32 RomAt = 0;
  // The ROM header is found again in the kept file. Outside package mode PackageFile is NULL, and
  // FindRecord finds nothing.
  if (!FindRomPackHeader(PackageFile, PackageFileSize, &RomAt)) return FailImage(u"ROM pack header NOT found");
  RomPackInfo Rom;
  CopyBuffer(&Rom, PackageFile + RomAt, sizeof(Rom));
  // The first image is taken from the ROM pack's own DataOffset and DataSize, counted from its
  // header.
  if (!CopyPackImage(RomAt, Rom.DataOffset, Rom.DataSize, Image, Size)) return FailImage(u"ROM pack data invalid");

  UINT32 ExtAt = 0;
  // Without an EXT pack, the package holds one image, and that image is the result.
  if (!FindExtPackHeader(PackageFile, PackageFileSize, &ExtAt)) {
    TraceExit("GetInputImageFromPackage", u"Ext pack header NOT found");
    return TRUE;
  }
  // Offset 13 is BiosCount in ExtPackHeader: 9 signature bytes plus 4 reserved. The search bounded
  // the 14-byte header, so this byte lies inside the file.
  const UINT8 BiosCount = PackageFile[ExtAt + 13];
  CHAR16 Name[PACK_FILE_NAME_BYTES] = {};
  // The first image's name follows the 14-byte EXT header.
  if (!ReadImageName(ExtAt + sizeof(ExtPackHeader), Name, PACK_FILE_NAME_BYTES)) {
    FreeMemory(Image);
    *Size = 0;
    ShowPackageInvalid();
    return FailImage(u"Package invalid");
  }
  LogMessage(LogLevelDetail, u"Pack Image = %s\r\n", Name);
  LogMessage(LogLevelDetail, u"Bios Count = %d\r\n", BiosCount);
  // The first image stands when no multi-FD name is set, when it is the only image, or when its
  // name matches ignoring case.
  if (MultiFdName[0] == 0 || BiosCount == 1 || CompareUnicodeStringN(COMPARE_IGNORE_CASE, MultiFdName, Name, -1)) {
    TraceExit("GetInputImageFromPackage", u"Fist packed BIOS file loaded");
    return TRUE;
  }

  // From here the first image is dropped, and only a further image whose name matches can be the
  // result.
  FreeMemory(Image);
  *Size = 0;
  // Further images are numbered 1 to BiosCount - 1. A count of 3 searches for the ROM_P01_ and
  // ROM_P02_ records; a number with no record is skipped.
  for (UINT32 Number = 1; Number < BiosCount; ++Number) {
    UINT32 At = 0;
    if (!FindRomPackByIndex(PackageFile, PackageFileSize, Number, &At)) continue;
    // A name that is no plain file name never matches.
    if (!ReadImageName(At + sizeof(ExtRomHdr), Name, PACK_FILE_NAME_BYTES)) continue;
    LogMessage(LogLevelDetail, u"ExtRomHdr->pcFilename - %s\r\n", Name);
    LogMessage(LogLevelDetail, u"Compare match FD name [%s] with pack filenmae [%s]\r\n", MultiFdName, Name);
    if (!CompareUnicodeStringN(COMPARE_IGNORE_CASE, MultiFdName, Name, -1)) continue;
    ExtRomHdr Header;
    CopyBuffer(&Header, PackageFile + At, sizeof(Header));
    // Only the first image whose name matches is tried: if its data is invalid, the search ends
    // with a failure.
    if (!CopyPackImage(At, Header.DataOffset, Header.DataSize, Image, Size)) return FailImage(u"Pack data invalid");
    TraceExit("GetInputImageFromPackage", u"NOT 1st");
    return TRUE;
  }
  return FailImage(u"NO match");
}

// Sets each value back without freeing anything, unlike FreePackage.
VOID ResetPackagesAtLoad() {
  ZeroVariable(PackageMode);
  ZeroVariable(PackageFile);
  ZeroVariable(PackageFileSize);
  ZeroVariable(RomPack);
  ZeroVariable(PackIniText);
  ZeroVariable(PackIniTextSize);
}
