// The "-extrfd" query command: the BIOS images packed in the front-end file
// written out, each under the file name its pack gives.
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/files/files.h"
#include "control/options/fd_extraction.h"
#include "control/output/banner.h"
#include "firmware/images/pack_records.h"
#include "firmware/images/packages.h"
#include "uefi/print.h"

namespace {

// Points into the buffer that ExtractFdFromPackage reads and is valid only while that buffer
// lives, which is why it is cleared before the buffer is freed.
const UINT8 *ExtPackHeaderPointer = NULL;  // in the file being extracted

BOOLEAN LoadExtPackHeader(const UINT8 *File, UINT32 Size) {
  UINT32 At = 0;
  // On success At holds the header's offset in File.
  if (!FindExtPackHeader(File, Size, &At)) {
    LogMessage(LogLevelDetail, u"signature #EXT_PACK not found.\r\n");
    ShowPackageInvalid();
    return FALSE;
  }
  ExtPackHeaderPointer = File + At;
  return TRUE;
}

// Writes DataSize bytes at HeaderAt + DataOffset under the pack's file name
// (at NameAt) in the extraction directory. A name that is no plain file name,
// data past the file, or a file the user already has is refused.
BOOLEAN ExtractOne(const UINT8 *File, UINT32 Size, UINT32 HeaderAt, UINT32 DataOffset, UINT32 DataSize,
                   UINT32 NameAt) {
  CHAR8 Name[PACK_FILE_NAME_BYTES] = {};
  // Both checks run before any path is built or byte written: the name read is bounded by Size,
  // and the data range must lie inside the file.
  if (!ReadPackFileName(File, Size, NameAt, PACK_FILE_NAME_BYTES, Name, sizeof(Name)) ||
      !IsPackDataInFile(Size, HeaderAt, DataOffset, DataSize)) {
    ShowPackageInvalid();
    return FALSE;
  }
  CHAR16 Path[EXTRACT_FD_DIRECTORY_CHARS] = {};
  // The 8-bit pack name is widened by %a and joined to the directory with a backslash.
  UnicodeSPrint(Path, sizeof(Path), u"%s\\%a", GetExtractFdDirectory(), Name);
  // An existing file is refused, so nothing is overwritten; either failure prints the path.
  if (IsFileExist(Path) || !WriteBufferToFile(Path, File + HeaderAt + DataOffset, DataSize)) {
    PrintScreenMessage(u"\r\n\r\n       Error!\r\n       Extract FD failed. (%s)\r\n", Path);
    return FALSE;
  }
  PrintScreenMessage(u"       Extracts to %s\r\n", Path);
  return TRUE;
}

BOOLEAN ExtractMainFd(const UINT8 *File, UINT32 Size) {
  UINT32 At = 0;
  if (!FindRomPackHeader(File, Size, &At)) {
    LogMessage(LogLevelDetail, u"signature #ROM_PACK not found.\r\n");
    ShowPackageInvalid();
    return FALSE;
  }
  RomPackInfo Rom;
  CopyBuffer(&Rom, File + At, sizeof(Rom));
  // The main FD's name sits right after the #EXT_PACK header, so its offset is that header's
  // offset plus its size.
  const UINT32 NameAt = static_cast<UINT32>(ExtPackHeaderPointer - File) + sizeof(ExtPackHeader);
  return ExtractOne(File, Size, At, Rom.DataOffset, Rom.DataSize, NameAt);
}

BOOLEAN ExtractPackedFds(const UINT8 *File, UINT32 Size) {
  // Byte 13 of the #EXT_PACK header gives the count. Packs 1 to Count-1 are looked up, so Count 3
  // gives packs 1 and 2, and Count 0 or 1 writes none and returns TRUE.
  const UINT8 Count = ExtPackHeaderPointer[13];
  LogMessage(LogLevelDetail, u"FD Count (%d)\r\n", Count);
  for (UINT32 Number = 1; Number < Count; ++Number) {
    UINT32 At = 0;
    // A missing index ends with FALSE; files already written stay in the directory.
    if (!FindRomPackByIndex(File, Size, Number, &At)) {
      LogMessage(LogLevelDetail, u"no more pack file (%02d)\r\n", Number);
      return FALSE;
    }
    ExtRomHdr Header;
    CopyBuffer(&Header, File + At, sizeof(Header));
    // Each extra pack's name follows right after its ExtRomHdr.
    if (!ExtractOne(File, Size, At, Header.DataOffset, Header.DataSize, At + sizeof(ExtRomHdr))) return FALSE;
  }
  return TRUE;
}

}  // namespace

VOID ExtractFdFromPackage() {
  TraceEnter("ExtractFdFromPackage");
  ShowUtilityBanner(0);
  if (!IsPackage()) {
    PrintScreenMessage(u"\r\n\r\n       Error:\r\n       command -extrFD supports in package mode ONLY.\r\n\r\n\r\n");
    TraceExit("ExtractFdFromPackage", u"Not package mode");
    return;
  }
  // The directory is made before the file is read, so a failed creation reads nothing.
  if (!CreateDirectory(GetExtractFdDirectory())) {
    PrintScreenMessage(u"\r\n\r\n       Error!\r\n       Create specific Directory fail. (%s)\r\n",
                       GetExtractFdDirectory());
    TraceExit("ExtractFdFromPackage", u"Create directory failed");
    return;
  }
  VOID *Data = NULL;
  UINT32 Size = 0;
  // The data comes from the running application's own file.
  if (!ReadFileToBuffer(GetApplicationName(), &Data, &Size)) {
    TraceExit("ExtractFdFromPackage", u"Read application failed");
    return;
  }
  const auto *File = static_cast<const UINT8 *>(Data);
  // The && chain runs each step only when the one before succeeded, and LoadExtPackHeader must
  // come first because the other two read ExtPackHeaderPointer.
  const BOOLEAN Done = LoadExtPackHeader(File, Size) && ExtractMainFd(File, Size) && ExtractPackedFds(File, Size);
  ExtPackHeaderPointer = NULL;  // the file goes now
  FreeMemory(&Data);
  TraceExit("ExtractFdFromPackage", Done ? NULL : u"Extraction failed");
}

VOID ResetFdExtractionCommandAtLoad() {
  ExtPackHeaderPointer = NULL;
}
