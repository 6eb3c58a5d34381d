// The 41h and 42h transports and the size-index rule of the 41h answer.
#include "firmware/components/extra_data.h"

#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Function codes handed to the repeat helpers, one per call.
constexpr UINT8 k41h = 0x41;
constexpr UINT8 k42h = 0x42;
// Most bytes of a 42h block shown in the log.
constexpr UINT32 kExtraDataDumpBytes = 32;

// Fills the fields both forms share. Size tells the firmware which form it gets, and every other
// field, the reserved bytes and data fields included, stays zero.
ExtraDataInput BuildInput(UINT8 DataType, UINT8 SecondByte, UINT32 Value, UINT32 Size) {
  ExtraDataInput Input = {};
  Input.Signature[0] = '$';
  Input.Signature[1] = 'E';
  Input.Signature[2] = 'D';
  Input.Signature[3] = 'I';
  Input.Size = Size;
  Input.DataType = DataType;
  Input.SecondByte = SecondByte;
  Input.Value = Value;
  return Input;
}

}  // namespace

BOOLEAN Zenti_41h(const ExtraDataInput *Request, ExtraDataAnswer *Answer, VOID *DataBack) {
  TraceEnter("Zenti_41h");
  if (Request == NULL || Answer == NULL) return ZentiFail("Zenti_41h", kZentiInputNull);
  // The data pointer is kept as a 64-bit field and narrowed to a native pointer here.
  const VOID *Data = reinterpret_cast<const VOID *>(static_cast<UINTN>(Request->DataPointer));
  const UINT32 DataSize = Request->DataSize;
  // A data size without a pointer is refused; a pointer with size 0 is allowed and puts nothing in
  // buffer 2.
  if (DataSize != 0 && Data == NULL) return ZentiFail("Zenti_41h", kZentiInputNull);

  // Both addresses stay 0 until a copy succeeds; the code after the call uses this to tell filled
  // buffers from unused ones.
  UINT32 Physical1 = 0;
  UINT32 Physical2 = 0;
  // Each try copies the request and the data again, because the firmware's answer of an earlier
  // try overwrote buffer 1 and may have changed buffer 2. FALSE means a copy failed and no SMI was
  // raised.
  auto Attempt = [&](UINT8 *Status) -> BOOLEAN {
    // With no data, EDI is 0, so the firmware is given no data buffer.
    if (!CopyToPhysicalMemory(SMI_BUFFER_1, Request, EXTRA_DATA_SENT_SIZE, &Physical1)) return FALSE;
    if (DataSize != 0 && !CopyToPhysicalMemory(SMI_BUFFER_2, Data, DataSize, &Physical2)) return FALSE;
    *Status = ZentiSmi_41h(Physical1, DataSize != 0 ? Physical2 : 0);
    return TRUE;
  };
  const UINT8 Status = RepeatZentiCall(k41h, Attempt);

  Answer->Status = Status;
  // Nothing to bring back from a buffer that this call never filled.
  if (Physical1 != 0) CopyFromPhysicalMemory(Physical1, sizeof(ExtraDataOutput), &Answer->Output);
  // Data comes back only when the caller gave somewhere to put it.
  if (DataSize != 0 && DataBack != NULL && Physical2 != 0) CopyFromPhysicalMemory(Physical2, DataSize, DataBack);
  // The answer is copied before the status check, so a failed call still hands back the firmware's
  // record.
  if (Status != ZENTI_SUCCESS) return ZentiFail("Zenti_41h", kZentiNotSuccess);
  TraceExit("Zenti_41h");
  return TRUE;
}

BOOLEAN SMI_41h(UINT8 DataType, UINT8 SecondByte, UINT32 Value, VOID *Data, UINT32 DataSize,
                ExtraDataAnswer *Answer) {
  TraceEnter("SMI_41h");
  // Long form: Size says 54 although only 42 bytes are sent; the pointer and size travel in the
  // driver-side fields.
  ExtraDataInput Input = BuildInput(DataType, SecondByte, Value, sizeof(ExtraDataInput));
  Input.DataPointer = static_cast<UINT64>(reinterpret_cast<UINTN>(Data));
  Input.DataSize = DataSize;
  // Data doubles as DataBack, so whatever the firmware left in buffer 2 replaces the caller's
  // data.
  if (!Zenti_41h(&Input, Answer, Data)) return ZentiFail("SMI_41h", kZentiFailed);
  TraceExit("SMI_41h");
  return TRUE;
}

BOOLEAN Zenti_41h_Old(UINT8 DataType, UINT8 SecondByte, UINT32 Value, ExtraDataOutput *Output) {
  TraceEnter("Zenti_41h_Old");
  const ExtraDataInput Input = BuildInput(DataType, SecondByte, Value, EXTRA_DATA_SHORT_SIZE);
  UINT32 Physical = 0;
  // The short request goes through buffer 1, and Physical receives that buffer's address so the
  // answer can be read back from it.
  const UINT8 Status = RepeatZentiCallWithBuffer1(k41h, &Input, EXTRA_DATA_SHORT_SIZE, &Physical,
                                                  [](UINT32 Address) { return ZentiSmi_41h(Address, 0); });
  if (Status != ZENTI_SUCCESS) {
    LogMessage(LogLevelDetail, u"ZENTI 41h failed. (0x%X)\r\n", Status);
    LogMessage(LogLevelDetail, u"===== 41h Alpha =====\r\n");
    // On failure the request is dumped, because the answer is read only on success.
    DumpHexData(&Input, EXTRA_DATA_SHORT_SIZE);
    return ZentiFail("Zenti_41h_Old", kZentiNotSuccess);
  }
  if (Output != NULL) CopyFromPhysicalMemory(Physical, sizeof(*Output), Output);
  TraceExit("Zenti_41h_Old");
  return TRUE;
}

BOOLEAN FuncZenti_41h(UINT8 DataType, UINT8 SecondByte, UINT32 Value, ExtraDataOutput *Output) {
  TraceEnter("FuncZenti_41h");
  if (!Zenti_41h_Old(DataType, SecondByte, Value, Output)) return ZentiFail("FuncZenti_41h", kZentiFailed);
  TraceExit("FuncZenti_41h");
  return TRUE;
}

UINT32 GetPhysicalSizeByIndex(UINT8 Index, UINT32 ExplicitSize) {
  // Example: index 0 gives 0x10000 (64 KB), 3 gives 0x80000 (512 KB) and 7 gives 0x800000 (8 MB);
  // stopping at 7 keeps the shift inside 32 bits.
  if (Index <= 7) return 0x10000u << Index;
  // FDh and FFh mean the size is not indexed but given as ExplicitSize.
  if (Index == 0xFD || Index == 0xFF) return ExplicitSize;
  return 0;
}

BOOLEAN IsDataTypeNotSupported(UINT16 Flags) { return (Flags & EXTRA_DATA_TYPE_NOT_SUPPORTED) != 0; }

BOOLEAN Zenti_42h(const ExtraDataWriteRequest *Request, UINT8 *Status) {
  TraceEnter("Zenti_42h");
  // A block without a data pointer is refused even when its size is 0.
  if (Request == NULL || Request->DataPointer == 0 || Status == NULL) return ZentiFail("Zenti_42h", kZentiInputNull);
  const VOID *Data = reinterpret_cast<const VOID *>(static_cast<UINTN>(Request->DataPointer));
  LogMessage(LogLevelDetail, u"===== 42h Input buffer (0x%02X) =====\r\n", Request->Size);
  // Only the first 32 bytes of the block are logged.
  DumpHexData(Data, Request->Size < kExtraDataDumpBytes ? Request->Size : kExtraDataDumpBytes);
  *Status = RepeatZentiCallWithBuffer1(k42h, Data, Request->Size, NULL, [&](UINT32 Address) {
    return ZentiSmi_42h(Request->Flag, Request->Size, Address, Request->BlockNumber);
  });
  if (*Status != ZENTI_SUCCESS) return ZentiFail("Zenti_42h", kZentiNotSuccess);
  TraceExit("Zenti_42h");
  return TRUE;
}

BOOLEAN FuncZenti_42h(UINT8 Flag, const VOID *Data, UINT32 Size, UINT8 BlockNumber) {
  TraceEnter("FuncZenti_42h");
  // Field order follows the packed struct: flag, block number, size, then the pointer widened to
  // 64 bits.
  const ExtraDataWriteRequest Request = {Flag, BlockNumber, Size, static_cast<UINT64>(reinterpret_cast<UINTN>(Data))};
  // Starts as no answer, so the status is defined even when Zenti_42h returns before raising a
  // call.
  UINT8 Status = ZENTI_NO_ANSWER;
  if (!Zenti_42h(&Request, &Status)) return ZentiFail("FuncZenti_42h", kZentiFailed);
  TraceExit("FuncZenti_42h");
  return TRUE;
}
