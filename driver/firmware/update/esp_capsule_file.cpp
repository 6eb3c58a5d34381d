// The capsule file on the chosen EFI system partition: the maker's folder,
// the old file deleted, the new one written and read back, up to three times.
#include "control/config/ini_settings.h"
#include "base/memory_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "base/timing.h"
#include "firmware/update/esp_capsule_copy.h"

namespace {

// The folder is created before the file, whose path lies inside it.
CHAR16 EspFolderPath[] = u"\\EFI\\Pelmor";
CHAR16 EspCapsulePath[] = u"\\EFI\\Pelmor\\torvane.bin";

// Full write-and-verify attempts DoSecureFlashViaEsp makes.
constexpr UINT32 kCopyTries = 3;

// Opens Path from the root the volume search kept; NULL when no volume was chosen or Open failed,
// so callers test only for NULL.
EFI_FILE_PROTOCOL *OpenOnEsp(CHAR16 *Path, UINT64 Mode, UINT64 Attributes) {
  EFI_FILE_PROTOCOL *Root = GetEspRoot();
  EFI_FILE_PROTOCOL *File = NULL;
  if (Root == NULL || EFI_ERROR(Root->Open(Root, &File, Path, Mode, Attributes))) return NULL;
  return File;
}

BOOLEAN Fail(const CHAR8 *Name, const CHAR16 *Reason) {
  TraceExit(Name, Reason);
  return FALSE;
}

}  // namespace

BOOLEAN CreateEspDirectory() {
  // CREATE opens an existing folder as well, so a folder already present is not a failure.
  EFI_FILE_PROTOCOL *Folder =
      OpenOnEsp(EspFolderPath, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, EFI_FILE_DIRECTORY);
  if (Folder == NULL) {
    LogMessage(LogLevelKey, u"Create [%s] directory failed\r\n", EspFolderPath);
    return FALSE;
  }
  Folder->Close(Folder);
  return TRUE;
}

BOOLEAN DeleteEspCapsuleFile() {
  EFI_FILE_PROTOCOL *File = OpenOnEsp(EspCapsulePath, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0);
  // Without CREATE, a file that is not there fails to open and counts as deleted.
  if (File == NULL) return TRUE;  // nothing to delete
  // A warning leaves the old file in place: the new one would not replace it
  // whole.
  if (File->Delete(File) != EFI_SUCCESS) {
    LogMessage(LogLevelKey, u"Delete [%s] in ESP failed\r\n", EspCapsulePath);
    return FALSE;
  }
  return TRUE;
}

BOOLEAN WriteEspCapsuleFile(const UINT8 *Capsule, UINT32 Size) {
  EFI_FILE_PROTOCOL *File =
      OpenOnEsp(EspCapsulePath, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0);
  if (File == NULL) {
    LogMessage(LogLevelKey, u"Create [%s] in ESP failed\r\n", EspCapsulePath);
    return FALSE;
  }
  // The read-back decides whether the write was good.
  UINTN Written = Size;
  // Written goes in as the size asked for and comes back as the bytes written, and the result is
  // not used here.
  File->Write(File, &Written, const_cast<UINT8 *>(Capsule));
  File->Flush(File);
  File->Close(File);
  return TRUE;
}

BOOLEAN ReadEspCapsuleFile(UINT8 **Buffer, UINT32 *Size) {
  EFI_FILE_PROTOCOL *File = OpenOnEsp(EspCapsulePath, EFI_FILE_MODE_READ, 0);
  if (File == NULL) {
    LogMessage(LogLevelKey, u"Read [%s] in ESP failed\r\n", EspCapsulePath);
    return FALSE;
  }
  UINT64 End = 0;
  // The size comes from seeking to the end and reading the position, then seeking back to 0 for
  // the read; a file over 4 GiB fails.
  BOOLEAN Good = !EFI_ERROR(File->SetPosition(File, ~0ull)) && !EFI_ERROR(File->GetPosition(File, &End)) &&
                 !EFI_ERROR(File->SetPosition(File, 0)) && End <= 0xFFFFFFFFull;
  *Size = Good ? static_cast<UINT32>(End) : 0;
  // A NULL Buffer asks only for the size, and the file is not read.
  if (Good && Buffer != NULL) {
    *Buffer = static_cast<UINT8 *>(AllocateZeroMemory(*Size));
    UINTN Read = *Size;
    // The read must return exactly *Size bytes; otherwise the buffer is freed through FreeMemory.
    Good = *Buffer != NULL && !EFI_ERROR(File->Read(File, &Read, *Buffer)) && Read == *Size;
    if (!Good) FreeMemory(Buffer);
  }
  File->Close(File);
  if (!Good) LogMessage(LogLevelKey, u"Read [%s] in ESP failed\r\n", EspCapsulePath);
  return Good;
}

BOOLEAN CopyCapsuleFileToEsp(const UINT8 *Capsule, UINT32 Size) {
  static constexpr CHAR8 Name[] = "CopyCapsuleFileToEsp";
  TraceEnter(Name);
  if (!WriteEspCapsuleFile(Capsule, Size)) return Fail(Name, u"Create capsule in ESP failed");
  // Waits ViaESPCopyFileWaitingTime seconds, one second per delay; 0 means no wait.
  for (UINT32 Second = 0; Second < IniSettings.SecureUpdate.ViaESPCopyFileWaitingTime; ++Second) DelayMilliseconds(1000);
  // The size first: a file of another size is not read at all.
  UINT32 ReadSize = 0;
  if (!ReadEspCapsuleFile(NULL, &ReadSize)) return Fail(Name, u"Read capsule in ESP failed");
  if (ReadSize != Size) return Fail(Name, u"Data verify failed");
  UINT8 *ReadBack = NULL;
  if (!ReadEspCapsuleFile(&ReadBack, &ReadSize)) return Fail(Name, u"Read capsule in ESP failed");
  // The size is checked again because the file was opened a second time.
  const BOOLEAN Equal = ReadSize == Size && AreBuffersEqual(ReadBack, Capsule, Size);
  FreeMemory(&ReadBack);
  if (!Equal) return Fail(Name, u"Data verify failed");
  TraceExit(Name);
  return TRUE;
}

BOOLEAN DoSecureFlashViaEsp(const UINT8 *Capsule, UINT32 Size) {
  static constexpr CHAR8 Name[] = "DoSecureFlashViaEsp";
  TraceEnter(Name);
  if (Capsule == NULL) return Fail(Name, u"Input buffer is NULL");
  if (!FindEspFileHandle()) return Fail(Name, u"no ESP partition found");
  if (!CreateEspDirectory()) return Fail(Name, u"Create dir failed");
  // The old file is deleted once, before the tries, and each try recreates it with CREATE.
  if (!DeleteEspCapsuleFile()) return Fail(Name, u"Delete capsule in ESP failed");
  BOOLEAN Copied = FALSE;
  // Stops at the first success: two failures then a success means three writes.
  for (UINT32 Try = 0; Try < kCopyTries && !Copied; ++Try) Copied = CopyCapsuleFileToEsp(Capsule, Size);
  if (!Copied) {
    // The screen message appears only after all three tries fail.
    PrintScreenMessage(u"We were unable to upgrade BIOS. Please check your disk.\r\n");
    return Fail(Name, u"Write capsule to ESP failed");
  }
  LogMessage(LogLevelKey, u" via ESP file size: 0x%X\r\n", Size);
  TraceExit(Name);
  return TRUE;
}
