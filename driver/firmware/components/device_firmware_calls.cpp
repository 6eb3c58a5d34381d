// 23h, 24h and 25h: the table goes in buffer 2 (ECX), the data in buffer 1
// (ESI), each through TriggerSmi with retries.
#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/components/device_firmware.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Function numbers handed to TriggerSmi: 23h asks how a device wants its image, 24h reads part of
// it back and 25h writes part of it.
constexpr UINT8 k23h = 0x23;
constexpr UINT8 k24h = 0x24;
constexpr UINT8 k25h = 0x25;
// Log dumps show at most this many leading bytes of a data buffer, whatever its size; a 6-byte
// buffer is dumped whole.
constexpr UINT32 kPartialDump = 32;
constexpr UINT32 kDescriptionChars = 40;

VOID DumpPartial(const VOID *Data, UINT32 Size) {
  LogMessage(LogLevelDetail, u" Data Buffer (partial):\r\n");
  DumpHexData(Data, Size < kPartialDump ? Size : kPartialDump);
}

// The answer's description, terminated at its last character at the latest.
VOID CopyDescription(const CHAR16 *Answer, CHAR16 *Description) {
  // Copies all 40 characters and then forces the last one to NUL, so a description that fills the
  // array loses its 40th character rather than running past the end when printed.
  CopyBuffer(Description, Answer, kDescriptionChars * sizeof(CHAR16));
  Description[kDescriptionChars - 1] = 0;
}

// Works on a local copy of the description, so the answer itself stays as the firmware wrote it.
VOID LogInfoOutput(UINT8 Status, const DeviceFirmwareInfoOutput &Output) {
  CHAR16 Description[kDescriptionChars];
  CopyDescription(Output.Description, Description);
  LogMessage(LogLevelDetail, u"===== Output =====\r\n");
  LogMessage(LogLevelDetail, u" Return Code: 0x%02X\r\n", Status);
  LogMessage(LogLevelDetail, u" Get Device Firmware Info Output Table:\r\n");
  DumpHexData(&Output, sizeof(Output));
  LogMessage(LogLevelDetail, u"             ROM Part Size: 0x%02X\r\n", Output.RomPartSize);
  LogMessage(LogLevelDetail, u"               Description: %s\r\n", Description);
  LogMessage(LogLevelDetail, u"                Block Size: 0x%X\r\n", Output.BlockSize);
  LogMessage(LogLevelDetail, u"               Block Count: 0x%X\r\n", Output.BlockCount);
  LogMessage(LogLevelDetail, u"            Reset Required: %X\r\n", Output.ResetRequired);
  LogMessage(LogLevelDetail, u"          Convert Required: %X\r\n", Output.ConvertRequired);
  LogMessage(LogLevelDetail, u" Skip This Device Firmware: %X\r\n", Output.Skip);
}

VOID LogAccessInput(const DeviceFirmwareAccessTable &Table) {
  LogMessage(LogLevelDetail, u" Data Type: 0x%02X\r\n", Table.DeviceType);
  LogMessage(LogLevelDetail, u" Data Size: 0x%X\r\n", Table.DataSize);
  LogMessage(LogLevelDetail, u" Data Offset: 0x%X\r\n", Table.Offset);
}

// The signature literal holds five characters with its terminator, and only the first four are
// copied, so the table carries no NUL. Size is always 20, the packed table size.
DeviceFirmwareAccessTable AccessTable(const CHAR8 (&Signature)[5], UINT8 Type, UINT32 Size, UINT32 Offset) {
  DeviceFirmwareAccessTable Table = {};
  CopyBuffer(Table.Signature, Signature, sizeof(Table.Signature));
  Table.Size = sizeof(Table);
  Table.DeviceType = Type;
  Table.DataSize = Size;
  Table.Offset = Offset;
  return Table;
}

}  // namespace

BOOLEAN Zenti_23h(const DeviceFirmwareInfoTable *Table, VOID *Data, DeviceFirmwareInfoAnswer *Answer) {
  static const CHAR8 Name[] = "Zenti_23h";
  TraceEnter(Name);
  // Data may be NULL only when the table announces no image; a NULL Data with DataSize 0 is a
  // plain info request.
  if (Table == NULL || Answer == NULL || (Table->DataSize != 0 && Data == NULL)) return ZentiFail(Name, kZentiInputNull);
  const BOOLEAN WithData = Data != NULL && Table->DataSize != 0;
  LogMessage(LogLevelDetail, u"===== Input =====\r\n");
  LogMessage(LogLevelDetail, u" Get Device Firmware Info Input Table:\r\n");
  DumpHexData(Table, sizeof(*Table));
  LogMessage(LogLevelDetail, u" Data Type: 0x%02X\r\n", Table->DeviceType);
  LogMessage(LogLevelDetail, u" Data Size: 0x%X\r\n", Table->DataSize);
  if (WithData) {
    DumpPartial(Data, Table->DataSize);
    // Only a call with an image rearranges the command buffers, with buffer 1 taking the rest of
    // the reserved area. Every return after TriggerSmi, with or without an image, goes through
    // RestoreSmiBuffers.
    if (!ArrangeCommandBuffer(SMI_BUFFER_REST, sizeof(DeviceFirmwareInfoOutput)))
      return ZentiFail(Name, u"Arrange command buffer failed");
  }

  ZentiBufferDescriptor Descriptor = {};
  ZentiRegisterBlock Block = {};
  // Half[0] carries the image in ESI and Half[1] the request table in ECX. The firmware answers in
  // buffer 2, so the answer is read back from Half[1]'s address.
  if (WithData) SetSmiBufferDesc(&Descriptor.Half[0], Data, Table->DataSize, ZENTI_REGISTER_ESI);
  SetSmiBufferDesc(&Descriptor.Half[1], const_cast<DeviceFirmwareInfoTable *>(Table), sizeof(*Table),
                   ZENTI_REGISTER_ECX);
  if (!TriggerSmi(TRUE, k23h, 0, 0, 0, &Descriptor, &Block)) {
    RestoreSmiBuffers();
    return ZentiFail(Name, kZentiCallDriverFailed);
  }
  Answer->Status = ZentiStatusOf(Block);
  // Reads the full 103-byte answer, which is larger than the 16-byte table that was sent.
  CopyFromPhysicalMemory(Descriptor.Half[1].PhysicalAddress, sizeof(Answer->Output), &Answer->Output);
  const DeviceFirmwareInfoOutput &Output = Answer->Output;
  // The converted image comes back over the image: never more than it holds.
  const UINT64 Converted = static_cast<UINT64>(Output.BlockCount) * Output.BlockSize;
  // Kept in 64 bits so the product cannot wrap: BlockCount 10000h times BlockSize 10000h is
  // 100000000h, which would be 0 in 32 bits and pass the check.
  const BOOLEAN Fits = Converted <= Table->DataSize;
  // Only Converted bytes come back. With BlockCount 4 and BlockSize 1000h into a 6000h-byte image,
  // the first 4000h bytes become the converted image and the last 2000h keep the input bytes.
  if (WithData && Fits) CopyFromPhysicalMemory(Descriptor.Half[0].PhysicalAddress, static_cast<UINT32>(Converted), Data);
  LogInfoOutput(Answer->Status, Output);
  if (WithData) DumpPartial(Data, Table->DataSize);
  RestoreSmiBuffers();
  // Status is judged only after the answer is logged and the buffers restored, so a failed call
  // still leaves its answer in Answer and in the log.
  if (Answer->Status != ZENTI_SUCCESS) return ZentiFail(Name, kZentiNotSuccess);
  // A converted image too large for Data is never copied; Data then still holds the input image,
  // and the call fails even with a successful status.
  if (WithData && !Fits) return ZentiFail(Name, u"Converted image larger than the image");
  TraceExit(Name);
  return TRUE;
}

BOOLEAN SMI_GetDeviceFirmwareInfo(UINT8 Type, VOID *Data, UINT32 DataSize, DeviceFirmwareInfo *Info) {
  static const CHAR8 Name[] = "SMI_GetDeviceFirmwareInfo";
  TraceEnter(Name);
  // DataSize is forced to 0 without Data, so a NULL Data never fails the input check in Zenti_23h.
  DeviceFirmwareInfoTable Table = {{'D', 'F', 'I', 'I'}, sizeof(DeviceFirmwareInfoTable), Type, {0, 0, 0},
                                   Data != NULL ? DataSize : 0};
  DeviceFirmwareInfoAnswer Answer = {};
  if (!Zenti_23h(&Table, Data, &Answer)) return ZentiFail(Name, kZentiFailed);
  const DeviceFirmwareInfoOutput &Output = Answer.Output;
  // An answer without its tag is traced and used all the same.
  const BOOLEAN Tagged = AreBuffersEqual(Output.Signature, "DFIO", sizeof(Output.Signature));
  if (Info != NULL) {
    Info->RomPartSize = Output.RomPartSize;
    CopyDescription(Output.Description, Info->Description);
    Info->BlockSize = Output.BlockSize;
    Info->BlockCount = Output.BlockCount;
    // Any byte other than exactly 1 counts as no: a Skip byte of 2 gives Skip 0.
    Info->ResetRequired = Output.ResetRequired == 1;
    Info->ConvertRequired = Output.ConvertRequired == 1;
    Info->Skip = Output.Skip == 1;
  }
  TraceExit(Name, Tagged ? NULL : u"Output signature incorrect");
  return TRUE;
}

BOOLEAN Zenti_24h(const DeviceFirmwareReadTable *Table, VOID *Destination, UINT8 *Status, UINT32 *SizeRead) {
  static const CHAR8 Name[] = "Zenti_24h";
  TraceEnter(Name);
  if (Table == NULL || Destination == NULL || Status == NULL || SizeRead == NULL) return ZentiFail(Name, kZentiInputNull);
  LogMessage(LogLevelDetail, u"===== Input =====\r\n");
  LogMessage(LogLevelDetail, u" Device Firmware Read Table:\r\n");
  DumpHexData(Table, sizeof(*Table));
  LogAccessInput(*Table);

  ZentiBufferDescriptor Descriptor = {};
  ZentiRegisterBlock Block = {};
  // Destination goes in as buffer 1 (ESI), sized by the request.
  SetSmiBufferDesc(&Descriptor.Half[0], Destination, Table->DataSize, ZENTI_REGISTER_ESI);
  SetSmiBufferDesc(&Descriptor.Half[1], const_cast<DeviceFirmwareReadTable *>(Table), sizeof(*Table),
                   ZENTI_REGISTER_ECX);
  if (!TriggerSmi(TRUE, k24h, 0, 0, 0, &Descriptor, &Block)) return ZentiFail(Name, kZentiCallDriverFailed);
  *Status = ZentiStatusOf(Block);
  *SizeRead = Block.Ecx;
  // SizeRead reports ECX as returned, but the copy is clamped to the request: ECX 2000h against
  // DataSize 1000h copies 1000h bytes and still reports 2000h.
  const UINT32 Copied = Block.Ecx < Table->DataSize ? Block.Ecx : Table->DataSize;
  CopyFromPhysicalMemory(Descriptor.Half[0].PhysicalAddress, Copied, Destination);
  LogMessage(LogLevelDetail, u"===== Output =====\r\n");
  LogMessage(LogLevelDetail, u" Return Code: 0x%02X\r\n", *Status);
  LogMessage(LogLevelDetail, u" Read Size: 0x%X\r\n", *SizeRead);
  // The dump is sized by the request, not by the bytes copied.
  DumpPartial(Destination, Table->DataSize);
  if (*Status != ZENTI_SUCCESS) return ZentiFail(Name, kZentiNotSuccess);
  TraceExit(Name);
  return TRUE;
}

BOOLEAN SMI_ReadDeviceFirmware(UINT8 Type, UINT32 Offset, VOID *Destination, UINT32 *Size) {
  static const CHAR8 Name[] = "SMI_ReadDeviceFirmware";
  TraceEnter(Name);
  if (Size == NULL) return ZentiFail(Name, kZentiInputNull);
  const DeviceFirmwareReadTable Table = AccessTable("DFRI", Type, *Size, Offset);
  // Status starts as ZENTI_NO_ANSWER and is only overwritten once TriggerSmi succeeds.
  UINT8 Status = ZENTI_NO_ANSWER;
  UINT32 SizeRead = 0;
  // On any failure *Size keeps the requested value; only a successful read replaces it with ECX,
  // which may exceed what was asked.
  if (!Zenti_24h(&Table, Destination, &Status, &SizeRead)) return ZentiFail(Name, kZentiFailed);
  *Size = SizeRead;
  TraceExit(Name);
  return TRUE;
}

BOOLEAN Zenti_25h(const DeviceFirmwareWriteTable *Table, const VOID *Data, UINT8 *Status) {
  static const CHAR8 Name[] = "Zenti_25h";
  TraceEnter(Name);
  // Data is required even when DataSize is 0.
  if (Table == NULL || Data == NULL || Status == NULL) return ZentiFail(Name, kZentiInputNull);
  LogMessage(LogLevelDetail, u"===== Input =====\r\n");
  LogAccessInput(*Table);
  DumpPartial(Data, Table->DataSize);

  ZentiBufferDescriptor Descriptor = {};
  ZentiRegisterBlock Block = {};
  SetSmiBufferDesc(&Descriptor.Half[0], const_cast<VOID *>(Data), Table->DataSize, ZENTI_REGISTER_ESI);
  SetSmiBufferDesc(&Descriptor.Half[1], const_cast<DeviceFirmwareWriteTable *>(Table), sizeof(*Table),
                   ZENTI_REGISTER_ECX);
  if (!TriggerSmi(TRUE, k25h, 0, 0, 0, &Descriptor, &Block)) return ZentiFail(Name, kZentiCallDriverFailed);
  *Status = ZentiStatusOf(Block);
  LogMessage(LogLevelDetail, u"===== Output =====\r\n");
  LogMessage(LogLevelDetail, u" Return Code: 0x%02X\r\n", *Status);
  if (*Status != ZENTI_SUCCESS) return ZentiFail(Name, kZentiNotSuccess);
  TraceExit(Name);
  return TRUE;
}

BOOLEAN SMI_WriteDeviceFirmware(UINT8 Type, UINT32 Offset, const VOID *Data, UINT32 Size) {
  static const CHAR8 Name[] = "SMI_WriteDeviceFirmware";
  TraceEnter(Name);
  // The write table tags itself DFWI and names where in the device's image these Size bytes go.
  const DeviceFirmwareWriteTable Table = AccessTable("DFWI", Type, Size, Offset);
  LogMessage(LogLevelDetail, u"===== Write Device Firmware Table =====\r\n");
  DumpHexData(&Table, sizeof(Table));
  UINT8 Status = ZENTI_NO_ANSWER;
  // The status is not passed back; a non-success status shows only as FALSE and in the trace.
  if (!Zenti_25h(&Table, Data, &Status)) return ZentiFail(Name, kZentiFailed);
  TraceExit(Name);
  return TRUE;
}
