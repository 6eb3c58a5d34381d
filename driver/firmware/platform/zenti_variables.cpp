/*
 * Reads and writes UEFI variables by handing the firmware two records through its SMI buffers.
 * VariableInfo carries the name and vendor GUID. A tagged VariableDataStruct carries the data size
 * and revision, and for a write also the data and checksum. The public read and write calls check
 * the name and size, build both records on the heap with NewRecords, log them, and go through
 * Zenti_00h or Zenti_01h, freeing the records on every path after allocation. A read copies the
 * data struct back from the physical buffer and keeps the answer only when its size is within
 * ZENTI_VARIABLE_DATA_MAX. IsSecureBootSupport reads SetupMode and caches a definite answer until
 * ResetZentiVariablesAtLoad clears it.
 */
#include "firmware/platform/zenti_variables.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_transport.h"
#include "uefi/strings.h"

namespace {

constexpr UINT8 kReadFunction = 0x00;
constexpr UINT8 kWriteFunction = 0x01;
constexpr UINT8 kRecordRevision = 0x10;
// The size of VariableDataStruct's fields before Data: 4+4+4+4+4+9+1+2 bytes.
constexpr UINT32 kRecordHeadLength = 32;
constexpr UINT32 kShortDumpLimit = 64;
constexpr UINT32 kLongDumpLength = 96;

// The UEFI global-variable GUID, under which SetupMode is read.
constexpr EFI_GUID kGlobalVariableGuid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

// Kept with '~' like every other tag the firmware looks for.
constexpr CHAR8 kStoredVarTag[] = "~Var";
constexpr CHAR8 kStoredTblTag[] = "~Tbl";

// Set only once a definite answer is cached; SecureBootResult means something only after that.
UINT8 SecureBootChecked = 0;
UINT8 SecureBootResult = FALSE;

// The two records of one call, off the stack.
struct VariableRecords {
  VariableInfo Info;
  VariableDataStruct Data;
};

BOOLEAN IsNameTooLong(const CHAR16 *Name) {
  // StrnLenS stops counting at 1024, so 1024 means no terminator in the first 1024 characters; a
  // name of 1023 characters fits with its NUL.
  return StrnLenS(Name, ZENTI_VARIABLE_NAME_CHARS) >= ZENTI_VARIABLE_NAME_CHARS;
}

// Fills both records except the data and checksum. DataSize is the room asked for on a read and
// the data length on a write. The name has already passed IsNameTooLong, so StrCpyS has room for
// it.
VariableRecords *NewRecords(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 DataSize) {
  auto *Records = static_cast<VariableRecords *>(AllocateZeroMemory(sizeof(VariableRecords)));
  if (Records == NULL) return NULL;
  CopyBuffer(&Records->Info.VendorGuid, Guid, sizeof(EFI_GUID));
  StrCpyS(Records->Info.Name, ZENTI_VARIABLE_NAME_CHARS, Name);
  VariableDataStruct &Data = Records->Data;
  CopyBuffer(Data.CallerSignature, kZentiCallerSignatureText, sizeof(Data.CallerSignature));
  CopyBuffer(Data.VarTag, kStoredVarTag, sizeof(Data.VarTag));
  // Each tag goes in as stored, and SetSignaturePrefix then sets its first byte before the record
  // is sent.
  SetSignaturePrefix(Data.VarTag);
  CopyBuffer(Data.TblTag, kStoredTblTag, sizeof(Data.TblTag));
  SetSignaturePrefix(Data.TblTag);
  Data.DataSize = DataSize;
  Data.Revision = kRecordRevision;
  return Records;
}

// The record head and data up to 64 bytes, else its first 96 bytes.
UINT32 DumpLength(UINT32 DataSize) {
  // Worked values: 16 data bytes log 48 bytes, 64 log 96, and anything larger logs 96, so both
  // cases meet at the limit.
  return DataSize <= kShortDumpLimit ? DataSize + kRecordHeadLength : kLongDumpLength;
}

VOID LogRequest(const VariableRequest &Request) {
  LogMessage(LogLevelDetail, u"===== Variable Info =====\r\n");
  DumpHexData(&Request, sizeof(Request));
}

VOID FillDescriptor(const VariableRequest *Request, ZentiBufferDescriptor *Descriptor) {
  SetSmiBufferDesc(&Descriptor->Half[0], Request->Info, sizeof(VariableInfo), ZENTI_REGISTER_ESI);
  SetSmiBufferDesc(&Descriptor->Half[1], Request->Data, sizeof(VariableDataStruct), ZENTI_REGISTER_EDI);
}

// SMI_ReadVariable with the status the firmware answered (FFh when none).
BOOLEAN ReadVariable(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Data, UINT32 *Size, UINT8 *Status) {
  TraceEnter("SMI_ReadVariable");
  *Status = ZENTI_NO_ANSWER;
  if (Name == NULL || Guid == NULL) return ZentiFail("SMI_ReadVariable", kZentiInputNull);
  if (IsNameTooLong(Name)) return ZentiFail("SMI_ReadVariable", u"Variable name too long");
  // Asks with the full 0x4000 bytes of room; the firmware answers the real size in DataSize.
  VariableRecords *Records = NewRecords(Name, Guid, ZENTI_VARIABLE_DATA_MAX);
  if (Records == NULL) return ZentiFail("SMI_ReadVariable", u"Allocate memory failed");
  VariableRequest Request = {&Records->Info, &Records->Data};
  LogRequest(Request);
  LogMessage(LogLevelDetail, u"===== Variable Data Struct =====\r\n");
  // Only the 32-byte head and 16 data bytes are logged, since the data is still empty before the
  // read.
  DumpHexData(&Records->Data, 48);

  VariableReadAnswer Answer = {};
  const BOOLEAN Read = Zenti_00h(&Request, &Answer);
  *Status = Answer.Status;
  if (!Read) {
    FreeMemory(&Records);
    return ZentiFail("SMI_ReadVariable", kZentiFailed);
  }
  const UINT32 DataSize = Records->Data.DataSize;
  // The answered size is checked before the copy, so Data never receives more than 0x4000 bytes.
  if (DataSize > ZENTI_VARIABLE_DATA_MAX) {
    FreeMemory(&Records);
    return ZentiFail("SMI_ReadVariable", u"Variable data size larger than buffer size");
  }
  if (Data != NULL) CopyBuffer(Data, Records->Data.Data, DataSize);
  if (Size != NULL) *Size = DataSize;
  FreeMemory(&Records);
  TraceExit("SMI_ReadVariable");
  return TRUE;
}

}  // namespace

VOID ComputeVariableChecksum(const VOID *Data, UINT32 Length, UINT16 *Checksum) {
  if (Checksum == NULL) return;
  UINT16 Sum = 0;
  const auto *Bytes = static_cast<const UINT8 *>(Data);
  // The byte sum wraps at 16 bits. Bytes 01h and 02h sum to 3, giving FFFDh, and 3 + FFFDh wraps
  // to 0. A NULL Data counts as no bytes.
  for (UINT32 i = 0; Bytes != NULL && i < Length; ++i) Sum = static_cast<UINT16>(Sum + Bytes[i]);
  *Checksum = static_cast<UINT16>(0 - Sum);
}

BOOLEAN Zenti_00h(const VariableRequest *Request, VariableReadAnswer *Answer) {
  TraceEnter("Zenti_00h");
  if (Request == NULL || Request->Info == NULL || Request->Data == NULL) return ZentiFail("Zenti_00h", kZentiInputNull);
  ZentiBufferDescriptor Descriptor = {};
  // Info goes in buffer 1 through ESI and the data struct in buffer 2 through EDI.
  FillDescriptor(Request, &Descriptor);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(FALSE, kReadFunction, 0, ZENTI_BUFFER1_ADDRESS, ZENTI_BUFFER2_ADDRESS, &Descriptor, &Block))
    return ZentiFail("Zenti_00h", kZentiCallDriverFailed);
  const UINT8 Status = ZentiStatusOf(Block);
  if (Answer != NULL) {
    Answer->Status = Status;
    // Answer->Data points at the caller's own struct, which is filled in place below.
    Answer->Data = Request->Data;
  }
  // Copied back from buffer 2 whatever the status, so the answered DataSize is logged and returned
  // even when the read failed.
  CopyFromPhysicalMemory(Descriptor.Half[1].PhysicalAddress, sizeof(VariableDataStruct), Request->Data);
  LogMessage(LogLevelDetail, u"===== Variable Output Structure (Data Size: 0x%X) =====\r\n", Request->Data->DataSize);
  DumpHexData(Request->Data, DumpLength(Request->Data->DataSize));
  if (Status != ZENTI_SUCCESS) return ZentiFail("Zenti_00h", kZentiNotSuccess);
  TraceExit("Zenti_00h");
  return TRUE;
}

BOOLEAN Zenti_01h(const VariableRequest *Request, UINT8 *Status) {
  TraceEnter("Zenti_01h");
  if (Request == NULL || Request->Info == NULL || Request->Data == NULL) return ZentiFail("Zenti_01h", kZentiInputNull);
  ZentiBufferDescriptor Descriptor = {};
  FillDescriptor(Request, &Descriptor);
  ZentiRegisterBlock Block = {};
  // A write sends the same two buffers as a read, but nothing is copied back; only the status is
  // used.
  if (!TriggerSmi(FALSE, kWriteFunction, 0, ZENTI_BUFFER1_ADDRESS, ZENTI_BUFFER2_ADDRESS, &Descriptor, &Block))
    return ZentiFail("Zenti_01h", kZentiCallDriverFailed);
  if (Status != NULL) *Status = ZentiStatusOf(Block);
  if (ZentiStatusOf(Block) != ZENTI_SUCCESS) return ZentiFail("Zenti_01h", kZentiNotSuccess);
  TraceExit("Zenti_01h");
  return TRUE;
}

BOOLEAN SMI_ReadVariable(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Data, UINT32 *Size) {
  // The status is dropped; callers that need it use SMI_ReadVariableWithStatus.
  UINT8 Status = ZENTI_NO_ANSWER;
  return ReadVariable(Name, Guid, Data, Size, &Status);
}

BOOLEAN SMI_ReadVariableWithStatus(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Data, UINT32 *Size,
                                   UINT8 *Status) {
  UINT8 Answered = ZENTI_NO_ANSWER;
  const BOOLEAN Read = ReadVariable(Name, Guid, Data, Size, &Answered);
  if (Status != NULL) *Status = Answered;
  return Read;
}

BOOLEAN SMI_WriteVariable(const CHAR16 *Name, const EFI_GUID *Guid, const VOID *Data, UINT32 Length) {
  TraceEnter("SMI_WriteVariable");
  // Data may be NULL only for a zero-length write, which deletes the variable.
  if (Name == NULL || Guid == NULL || (Data == NULL && Length != 0))
    return ZentiFail("SMI_WriteVariable", kZentiInputNull);
  // The size is checked before the name, so an oversized write is always reported on screen.
  if (Length > ZENTI_VARIABLE_DATA_MAX) {
    PrintScreenMessage(u"Error: The variable size (0x%X) is too large to write!\r\n", Length);
    return ZentiFail("SMI_WriteVariable", u"Size larger than predebined buffer size");
  }
  if (IsNameTooLong(Name)) return ZentiFail("SMI_WriteVariable", u"Variable name too long");
  VariableRecords *Records = NewRecords(Name, Guid, Length);
  if (Records == NULL) return ZentiFail("SMI_WriteVariable", u"Allocate memory failed");
  CopyBuffer(Records->Data.Data, Data, Length);
  // The checksum covers only the Length data bytes, not the record head.
  ComputeVariableChecksum(Data, Length, &Records->Data.Checksum);
  VariableRequest Request = {&Records->Info, &Records->Data};
  LogRequest(Request);
  LogMessage(LogLevelDetail, u"===== Variable Data Struct (Data Size: 0x%X) =====\r\n", Length);
  DumpHexData(&Records->Data, DumpLength(Length));
  const BOOLEAN Written = Zenti_01h(&Request, NULL);
  // Freed right after the call, so the records never outlive it.
  FreeMemory(&Records);
  if (!Written) return ZentiFail("SMI_WriteVariable", kZentiFailed);
  TraceExit("SMI_WriteVariable");
  return TRUE;
}

BOOLEAN IsSecureBootSupport() {
  TraceEnter("IsSecureBootSupport");
  if (!SecureBootChecked) {
    UINT8 Status = ZENTI_NO_ANSWER;
    // Only success matters here, so no data or size is taken back.
    if (ReadVariable(u"SetupMode", &kGlobalVariableGuid, NULL, NULL, &Status)) {
      SecureBootChecked = 1;
      SecureBootResult = TRUE;
    } else if (Status == ZENTI_VARIABLE_NOT_FOUND) {
      SecureBootChecked = 1;
      SecureBootResult = FALSE;
    } else {
      // Unknown: protect the authenticated variables as on a capable platform.
      TraceExit("IsSecureBootSupport", u"Support");
      return TRUE;
    }
  }
  TraceExit("IsSecureBootSupport", SecureBootResult ? u"Support" : u"Not support");
  return SecureBootResult;
}

VOID ResetZentiVariablesAtLoad() {
  // Clearing the flag makes the next IsSecureBootSupport call ask the firmware again.
  ZeroVariable(SecureBootChecked);
  ZeroVariable(SecureBootResult);
}
