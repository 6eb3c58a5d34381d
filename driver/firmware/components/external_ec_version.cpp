/*
 * Loads an EC image from a file and asks the firmware for that image's version. LoadEcBinary reads
 * the whole file; when the file is a driver image holding an EC capsule slot with data, it hands
 * back a copy of just that slot's data instead. QueryExternalEcVersion passes the last 256 bytes
 * (or fewer) of what LoadEcBinary gives to SMI_CheckEcVersion and prints the version string the
 * firmware reports. The buffer from LoadEcBinary belongs to its caller, and QueryExternalEcVersion
 * frees it after the check.
 */
#include "firmware/components/external_ec_version.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/files/files.h"
#include "firmware/components/conditional_data.h"
#include "firmware/images/capsule_slot_search.h"

namespace {

// The version data is the tail of the image; shorter images send all their bytes.
constexpr UINT32 kVersionDataSize = 256;
// How many bytes from the slot's start go to the log.
constexpr UINT32 kDumpedHeaderBytes = 25;

// Traces the exit with an optional reason and passes the result through, so success and failure
// share one return form.
BOOLEAN LoadEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("LoadEcBinary", Reason);
  return Result;
}

BOOLEAN QueryEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("QueryExternalEcVersion", Reason);
  return Result;
}

}  // namespace

BOOLEAN LoadEcBinary(const CHAR16 *FileName, UINT8 **Image, UINT32 *Size) {
  TraceEnter("LoadEcBinary");
  if (FileName == NULL || Image == NULL || Size == NULL) return LoadEnd(FALSE, u"Input buffer is NULL");
  UINT8 *File = NULL;
  UINT32 FileSize = 0;
  // After a read failure *Image and *Size are left untouched.
  if (!ReadFileToBuffer(FileName, reinterpret_cast<VOID **>(&File), &FileSize)) return LoadEnd(FALSE, u"Load file failed");
  *Image = File;
  *Size = FileSize;
  // A file without the EFI driver marker is taken as a bare EC image and returned as read.
  if (!FindEfiDriverMarker(File, FileSize, NULL, NULL)) return LoadEnd(TRUE, NULL);

  LogMessage(LogLevelDetail, u" EFI DRV Signature found!\r\n");
  CapsuleSlot Slot = {};
  const CapsuleSlotState State = FindCapsuleSlot(File, FileSize, ImageSlotId::Ec, &Slot);
  // A driver without an EC slot is also returned whole.
  if (State == CapsuleSlotState::Missing) return LoadEnd(TRUE, NULL);
  LogMessage(LogLevelDetail, u" Embbeded EC found!\r\n");
  LogMessage(LogLevelDetail, u"===== EC in capsule Header =====\r\n");
  // Room keeps the header dump inside the file when the slot sits near its end.
  const UINT32 Room = FileSize - Slot.Offset;
  DumpHexData(File + Slot.Offset, Room < kDumpedHeaderBytes ? Room : kDumpedHeaderBytes);
  // A slot that claims more data than the file holds is no EC image.
  if (State == CapsuleSlotState::CutOff) {
    // The file buffer is freed and the outputs cleared, so the caller holds nothing after this
    // failure.
    FreeMemory(&File);
    *Image = NULL;
    *Size = 0;
    return LoadEnd(FALSE, u"EC slot larger than the file");
  }
  // An empty slot leaves the whole file as the result.
  if (Slot.DataSize == 0) return LoadEnd(TRUE, NULL);

  LogMessage(LogLevelDetail, u" Secure capsule with EC (%dK)\r\n", Slot.DataSize / 1024);
  // The slot's data is copied into its own buffer and the file buffer is then freed, so the caller
  // gets only the EC image.
  UINT8 *Copy = static_cast<UINT8 *>(AllocateZeroMemory(Slot.DataSize));
  if (Copy != NULL) CopyBuffer(Copy, Slot.Data, Slot.DataSize);
  FreeMemory(&File);
  *Image = Copy;
  *Size = Copy != NULL ? Slot.DataSize : 0;
  // When the allocation fails, the outputs are NULL and 0 and the file is already freed.
  return Copy != NULL ? LoadEnd(TRUE, NULL) : LoadEnd(FALSE, u"Allocate memory failed");
}

BOOLEAN QueryExternalEcVersion(const CHAR16 *FileName) {
  TraceEnter("QueryExternalEcVersion");
  // An empty name is refused the same way as a NULL one.
  if (FileName == NULL || FileName[0] == 0) {
    PrintScreenMessage(u"\r\nError: No filename input!\r\n");
    return QueryEnd(FALSE, u"Invalid filename");
  }
  UINT8 *Image = NULL;
  UINT32 Size = 0;
  if (!LoadEcBinary(FileName, &Image, &Size)) {
    PrintScreenMessage(u"\r\nError: Load file (%s) failed!\r\n", FileName);
    return QueryEnd(FALSE, u"Load file failed");
  }
  // Example: a 0x40100-byte image sends its last 256 bytes from offset 0x40000; a 100-byte image
  // sends all 100 from offset 0.
  const UINT32 Length = Size < kVersionDataSize ? Size : kVersionDataSize;
  // Passes NULL for the verdict, since only the version the firmware reports is used here.
  const BOOLEAN Answered = SMI_CheckEcVersion(Image + (Size - Length), static_cast<UINT16>(Length), NULL);
  // The image is freed before the result is checked, so both outcomes release it.
  FreeMemory(&Image);
  if (!Answered) {
    PrintScreenMessage(u"Get EC version failed!\r\n");
    return QueryEnd(FALSE, u"Check EC version failed");
  }
  if (GetEcVersionString() != NULL) PrintScreenMessage(u"Current EC Version: %a\r\n", GetEcVersionString());
  return QueryEnd(TRUE, NULL);
}
