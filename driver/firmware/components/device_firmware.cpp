// Updating device firmware: one device with its attempts and read-back
// compare, and a blob of devices in order.
#include "firmware/components/device_firmware.h"

#include "control/config/ini_settings.h"
#include "base/memory_helpers.h"
#include "control/output/capsule_progress.h"
#include "base/console.h"
#include "base/log.h"
#include "base/timing.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Each blob record is one type byte and a four-byte data size, followed by that many data bytes.
constexpr UINT32 kRecordHead = 5;  // u8 type, u32 size
// The record table holds 256 entries, and a blob with more records is refused.
constexpr UINT32 kMostRecords = 256;

struct DeviceFirmwareRecord {
  UINT8 Type;
  UINT32 Size;
  const UINT8 *Data;
};

BOOLEAN DeviceFailed(const CHAR16 *Line, const CHAR16 *Description, const CHAR16 *Reason) {
  PrintScreenMessage(Line, Description);
  return ZentiFail("UpdateDeviceFirmware", Reason);
}

enum class Verify : UINT8 { Same, Differs, ReadFailed, NoMemory };

// Reads every block back and compares it with the image.
Verify VerifyDevice(UINT8 Type, const DeviceFirmwareInfo &Info, const UINT8 *Data) {
  // UpdateDeviceFirmware has checked this product against the image size in 64 bits, so it fits 32
  // bits and stays inside Data.
  const UINT32 Total = Info.BlockCount * Info.BlockSize;  // bounded by the image
  UINT8 *ReadBack = static_cast<UINT8 *>(AllocateZeroMemory(Total));
  if (ReadBack == NULL) return Verify::NoMemory;
  for (UINT32 i = 0; i < Info.BlockCount; ++i) {
    UINT32 Size = Info.BlockSize;
    // Each block lands at its fixed offset, and the Size value after the call is not used.
    if (!SMI_ReadDeviceFirmware(Type, i * Info.BlockSize, ReadBack + i * Info.BlockSize, &Size)) {
      FreeMemory(&ReadBack);
      return Verify::ReadFailed;
    }
  }
  const BOOLEAN Same = AreBuffersEqual(ReadBack, Data, Total);
  FreeMemory(&ReadBack);
  return Same ? Verify::Same : Verify::Differs;
}

BOOLEAN WriteBlocks(UINT8 Type, const DeviceFirmwareInfo &Info, const UINT8 *Data) {
  for (UINT32 i = 0; i < Info.BlockCount; ++i) {
    const UINT32 Offset = i * Info.BlockSize;
    // The percentage counts the blocks done before this one: with 4 blocks the screen shows 0%,
    // 25%, 50% and 75%.
    PrintScreenMessage(u"\r                           Updating %s %3d%%", Info.Description,
                       CalculatePercentage(i, Info.BlockCount));
    UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_DEVICE_FIRMWARE, Offset);
    // The first failed block ends the attempt, and the caller fails the update without a retry.
    if (!SMI_WriteDeviceFirmware(Type, Offset, Data + Offset, Info.BlockSize)) return FALSE;
  }
  return TRUE;
}

// The records of a blob; FALSE when one does not lie inside it or there are
// more than the table holds.
BOOLEAN SplitBlob(const UINT8 *Blob, UINT32 Size, DeviceFirmwareRecord *Records, UINT32 *Count) {
  *Count = 0;
  // Offset is 64-bit, so adding the header and a size near 4 GB cannot wrap past Size.
  for (UINT64 Offset = 0; Offset < Size;) {
    // A 12-byte blob holding a record of size 7 is accepted as one record (5 + 7); with size 8 it
    // is refused.
    if (*Count == kMostRecords || Offset + kRecordHead > Size) return FALSE;
    const UINT32 DataSize = ReadUnaligned32(Blob + Offset + 1);
    if (Offset + kRecordHead + DataSize > Size) return FALSE;
    // Records point into the blob and are not copies of it.
    Records[(*Count)++] = {Blob[Offset], DataSize, Blob + Offset + kRecordHead};
    Offset += kRecordHead + static_cast<UINT64>(DataSize);
  }
  return TRUE;
}

}  // namespace

BOOLEAN UpdateDeviceFirmware(UINT8 Type, VOID *Data, UINT32 Size) {
  static const CHAR8 Name[] = "UpdateDeviceFirmware";
  TraceEnter(Name);
  DeviceFirmwareInfo Info = {};
  // The first call asks about the device without an image. When it reports ConvertRequired, a
  // second call passes the image and refreshes Info.
  if (!SMI_GetDeviceFirmwareInfo(Type, NULL, 0, &Info)) return ZentiFail(Name, u"Get device firmware information failed");
  if (Info.ConvertRequired && !SMI_GetDeviceFirmwareInfo(Type, Data, Size, &Info))
    return ZentiFail(Name, u"Convert device firmware failed");
  // A device the firmware says to skip counts as updated.
  if (Info.Skip) {
    TraceExit(Name, u"Skip this device firmware");
    return TRUE;
  }
  static const CHAR16 FailedLine[] = u"\r\n                           Update %s failed!\r\n";
  // The blocks the firmware asks for are written from the image and compared
  // with it: they must lie inside it.
  if (Info.BlockCount == 0) return DeviceFailed(FailedLine, Info.Description, u"Block count is 0");
  if (static_cast<UINT64>(Info.BlockCount) * Info.BlockSize > Size)
    return DeviceFailed(FailedLine, Info.Description, u"Device firmware layout larger than the image");

  PrintScreenMessage(u"\r\n                           Start %s Update\r\n", Info.Description);
  // A retry setting of 0 or less means one write with no read-back. A setting of N allows up to N
  // write-and-verify attempts.
  const INT32 Retry = static_cast<INT32>(IniSettings.UpdateDeviceFirmware.VerifyErrorRetry);
  const BOOLEAN WithVerify = Retry > 0;
  const INT32 Attempts = WithVerify ? Retry : 1;
  const UINT8 *Image = static_cast<const UINT8 *>(Data);
  for (INT32 Attempt = 0; Attempt < Attempts; ++Attempt) {
    if (!WriteBlocks(Type, Info, Image)) return DeviceFailed(FailedLine, Info.Description, u"Update failed");
    if (!WithVerify) {
      LogMessage(LogLevelDetail, u"Don't need to verify device firmware\r\n");
    } else {
      switch (VerifyDevice(Type, Info, Image)) {
        case Verify::NoMemory:
          return DeviceFailed(u"\r\n                           Update %s failed (allocate memory for verify filed)!\r\n",
                              Info.Description, u"Verify failed because allocate memory failed");
        case Verify::ReadFailed:
          return DeviceFailed(u"\r\n                           Update %s failed (read for verify filed)!\r\n",
                              Info.Description, u"Verify failed because read device firmware failed");
        case Verify::Differs:
          LogMessage(LogLevelDetail, u"Verify failed, try to update same device again\r\n");
          // Differing data is written again. Read or memory failures above end the update at once,
          // without a retry.
          continue;
        case Verify::Same:
          LogMessage(LogLevelDetail, u"Verify OK\r\n");
          break;
      }
    }
    PrintScreenMessage(u"\r                           Update %s completed.\r\n", Info.Description);
    TraceExit(Name);
    return TRUE;
  }
  // This is reached only when every verified attempt read back differing data.
  return ZentiFail(Name, u"Verify fail. Retry more than the setting times.");
}

BOOLEAN UpdateAllDeviceFirmware(const UINT8 *Blob, UINT32 Size) {
  static const CHAR8 Name[] = "UpdateAllDeviceFirmware";
  TraceEnter(Name);
  static const CHAR16 FailedLine[] = u"\r\n                           Update Device Firmware failed!\r\n";
  DeviceFirmwareRecord *Records =
      static_cast<DeviceFirmwareRecord *>(AllocateZeroMemory(kMostRecords * sizeof(DeviceFirmwareRecord)));
  if (Records == NULL) return ZentiFail(Name, u"Allocate memory failed");
  UINT32 Count = 0;
  // A null blob is refused. A blob of size 0 splits into zero records and succeeds with nothing
  // updated.
  if (Blob == NULL || !SplitBlob(Blob, Size, Records, &Count)) {
    FreeMemory(&Records);
    PrintScreenMessage(FailedLine);
    return ZentiFail(Name, u"Device firmware blob invalid");
  }

  PrintScreenMessage(u"\r\n                           Start Device Firmware Update\r\n");
  UINT32 Done = 0;
  for (UINT32 i = 0; i < Count; ++i) {
    const DeviceFirmwareRecord &Record = Records[i];
    PrintScreenMessage(u"                           Updating Device Firmware Type %02X\r\n", Record.Type);
    // The firmware's conversion comes back over the image: work on a copy,
    // the blob stays as it was given.
    VOID *Image = AllocateZeroMemory(Record.Size != 0 ? Record.Size : 1);
    BOOLEAN Updated = Image != NULL;
    if (Updated) {
      CopyBuffer(Image, Record.Data, Record.Size);
      Updated = UpdateDeviceFirmware(Record.Type, Image, Record.Size);
      FreeMemory(&Image);
    }
    if (!Updated) {
      FreeMemory(&Records);
      PrintScreenMessage(FailedLine);
      return ZentiFail(Name, u"Update failed");
    }
    // Done is the blob offset just past this record: records of 7 and 10 bytes make it 12, then
    // 27.
    Done += kRecordHead + Record.Size;
    SetDeviceFirmwareSizeBase(Done);
  }
  FreeMemory(&Records);
  PrintScreenMessage(u"                           Update Device Firmware completed.\r\n");
  TraceExit(Name);
  return TRUE;
}
