// Device firmware updates: the firmware tells through 23h how a device wants
// its image (block size and count, conversion, skip), 25h writes it block by
// block and 24h reads it back for the compare. A blob carries the images of
// several devices, each {u8 type; u32 size; size bytes}.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// 23h request ("DFII"), in buffer 2 (ECX).
struct DeviceFirmwareInfoTable {
  CHAR8 Signature[4];  // "DFII"
  UINT32 Size;         // 16
  UINT8 DeviceType;
  UINT8 Reserved[3];
  UINT32 DataSize;  // 0 when no image goes with the request
};
static_assert(sizeof(DeviceFirmwareInfoTable) == 16);

// 23h answer ("DFIO"), read back from buffer 2.
struct DeviceFirmwareInfoOutput {
  CHAR8 Signature[4];  // "DFIO"
  UINT32 Size;
  UINT32 RomPartSize;
  CHAR16 Description[40];  // NUL-terminated (index 39 at the latest)
  UINT32 BlockSize;
  UINT32 BlockCount;
  UINT8 ResetRequired;    // 1 = yes
  UINT8 ConvertRequired;  // 1 = yes
  UINT8 Skip;             // 1 = yes
};
static_assert(sizeof(DeviceFirmwareInfoOutput) == 103);

// 24h request ("DFRI") and 25h request ("DFWI"), in buffer 2 (ECX).
struct DeviceFirmwareAccessTable {
  CHAR8 Signature[4];
  UINT32 Size;  // 20
  UINT8 DeviceType;
  UINT8 Reserved[3];
  UINT32 DataSize;  // to read, or written
  UINT32 Offset;    // in the device's image
};
static_assert(sizeof(DeviceFirmwareAccessTable) == 20);
#pragma pack(pop)

using DeviceFirmwareReadTable = DeviceFirmwareAccessTable;
using DeviceFirmwareWriteTable = DeviceFirmwareAccessTable;

// What the driver keeps of a 23h answer; each flag is 1 only when the
// answer's byte is exactly 1.
struct DeviceFirmwareInfo {
  UINT32 RomPartSize;
  CHAR16 Description[40];
  UINT32 BlockSize;
  UINT32 BlockCount;
  UINT8 ResetRequired;
  UINT8 ConvertRequired;
  UINT8 Skip;
};

// What 23h hands back: the status and the answer.
struct DeviceFirmwareInfoAnswer {
  UINT8 Status;
  DeviceFirmwareInfoOutput Output;
};

// 23h. With Data (DataSize bytes, Table->DataSize), buffer 1 takes the rest
// of the reserved area and the converted image (block count x block size
// bytes, at most DataSize) comes back into Data.
BOOLEAN Zenti_23h(const DeviceFirmwareInfoTable *Table, VOID *Data, DeviceFirmwareInfoAnswer *Answer);
BOOLEAN SMI_GetDeviceFirmwareInfo(UINT8 Type, VOID *Data, UINT32 DataSize, DeviceFirmwareInfo *Info);
// 24h: at most Table->DataSize bytes into Destination; *SizeRead is ECX.
BOOLEAN Zenti_24h(const DeviceFirmwareReadTable *Table, VOID *Destination, UINT8 *Status, UINT32 *SizeRead);
// *Size: the size to read in, the size read out.
BOOLEAN SMI_ReadDeviceFirmware(UINT8 Type, UINT32 Offset, VOID *Destination, UINT32 *Size);
// 25h: Table->DataSize bytes of Data.
BOOLEAN Zenti_25h(const DeviceFirmwareWriteTable *Table, const VOID *Data, UINT8 *Status);
BOOLEAN SMI_WriteDeviceFirmware(UINT8 Type, UINT32 Offset, const VOID *Data, UINT32 Size);

// One device: info, conversion, skip, the writes and, with [UpdateDeviceFirmware]
// VerifyErrorRetry above 0, up to that many write and compare attempts.
BOOLEAN UpdateDeviceFirmware(UINT8 Type, VOID *Data, UINT32 Size);
// Every record of the blob, in order; FALSE at the first device that fails,
// and for a blob whose records do not lie inside it or number above 256.
BOOLEAN UpdateAllDeviceFirmware(const UINT8 *Blob, UINT32 Size);
