// Typed extra data between the tool and the firmware: 41h announces a data
// type with a value (and optionally a data buffer) and answers a record, 42h
// writes a data buffer in numbered blocks. Customize data, the block update's
// progress, the PFAT support query and the PFAT flash all travel this way.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The 41h request ("$EDI"). The short form is its first 14 bytes; the long
// form sends its first 42 bytes, the data pointer and size stay behind.
struct ExtraDataInput {
  CHAR8 Signature[4];  // "$EDI"
  UINT32 Size;         // 14 short form, 54 long form
  UINT8 DataType;
  UINT8 SecondByte;  // FFh in every use
  UINT32 Value;
  UINT8 Reserved[28];
  UINT64 DataPointer;  // driver side
  UINT32 DataSize;     // driver side
};
static_assert(sizeof(ExtraDataInput) == 54);

inline constexpr UINT32 EXTRA_DATA_SHORT_SIZE = 14;
inline constexpr UINT32 EXTRA_DATA_SENT_SIZE = 42;  // of the long form

// The 41h answer ("$EDO"), written by the firmware over the request.
struct ExtraDataOutput {
  CHAR8 Signature[4];  // "$EDO"
  UINT32 dwStructureSize;
  UINT8 BlockSizeIndex;  // FFh: none
  UINT8 DataSizeIndex;
  UINT32 DataSize;  // the size given explicitly
  UINT16 Flags;
  UINT64 qwReturnCode;
  UINT8 NotInterpreted[28];
};
static_assert(sizeof(ExtraDataOutput) == 52);

// What Zenti_41h hands back: the status, then the answer record.
struct ExtraDataAnswer {
  UINT8 Status;
  ExtraDataOutput Output;
};
static_assert(sizeof(ExtraDataAnswer) == 53);

inline constexpr UINT16 EXTRA_DATA_TYPE_NOT_SUPPORTED = 0x8000;
inline constexpr UINT16 EXTRA_DATA_RETURN_CODE_VALID = 0x2000;

// One 42h block (driver side).
struct ExtraDataWriteRequest {
  UINT8 Flag;  // EXTRA_DATA_MORE_BLOCKS or EXTRA_DATA_LAST_BLOCK
  UINT8 BlockNumber;
  UINT32 Size;
  UINT64 DataPointer;
};
static_assert(sizeof(ExtraDataWriteRequest) == 14);

inline constexpr UINT8 EXTRA_DATA_MORE_BLOCKS = 0xEF;
inline constexpr UINT8 EXTRA_DATA_LAST_BLOCK = 0x00;

// The data of 41h type 67h: the block being written of the update's blocks.
struct UpdateProgressRecord {
  CHAR8 Signature[4];  // "$67I"
  UINT32 Size;         // 16
  UINT32 BlockCount;
  UINT32 BlockIndex;
};
static_assert(sizeof(UpdateProgressRecord) == 16);
#pragma pack(pop)

// 41h data types of this tool's own use (the PFAT flash adds its own).
inline constexpr UINT8 EXTRA_DATA_TYPE_PFAT_STATUS = 0x58;
inline constexpr UINT8 EXTRA_DATA_TYPE_PROGRESS = 0x67;
inline constexpr UINT8 EXTRA_DATA_SECOND_BYTE = 0xFF;

// The long form: its first 42 bytes in buffer 1 (ECX) and, with a data size,
// the data in buffer 2 (EDI), on every try. Whatever the status, Answer gets
// the status and the 52 bytes of buffer 1, and DataBack (when given and
// there is data) the data of buffer 2, which the firmware may have changed.
// FALSE for a NULL request or answer and for any status but 00h.
BOOLEAN Zenti_41h(const ExtraDataInput *Request, ExtraDataAnswer *Answer, VOID *DataBack);
// Builds the long form and calls Zenti_41h; the data read back goes to Data.
BOOLEAN SMI_41h(UINT8 DataType, UINT8 SecondByte, UINT32 Value, VOID *Data, UINT32 DataSize,
                ExtraDataAnswer *Answer);
// The short form (EDI 0); Output (optional) gets the answer on success.
BOOLEAN Zenti_41h_Old(UINT8 DataType, UINT8 SecondByte, UINT32 Value, ExtraDataOutput *Output);
BOOLEAN FuncZenti_41h(UINT8 DataType, UINT8 SecondByte, UINT32 Value, ExtraDataOutput *Output);

// Index 0-7: 64 KB shifted left by the index; FDh and FFh: ExplicitSize;
// any other index: 0.
UINT32 GetPhysicalSizeByIndex(UINT8 Index, UINT32 ExplicitSize);
BOOLEAN IsDataTypeNotSupported(UINT16 Flags);

// One block: its data in buffer 1 (ESI), CL the flag, CH the block number,
// EDI the size. *Status gets the last status.
BOOLEAN Zenti_42h(const ExtraDataWriteRequest *Request, UINT8 *Status);
BOOLEAN FuncZenti_42h(UINT8 Flag, const VOID *Data, UINT32 Size, UINT8 BlockNumber);

// Passes the block update's progress (block Index of Count) to the firmware;
// the first failure turns the reports off for the life of the driver.
BOOLEAN SMI_PassUpdateProgress(UINT32 Index, UINT32 Count);
// Asks the firmware once per driver life whether it takes PFAT updates.
BOOLEAN SMI_IsSupportPfat();
// 1 when the firmware takes PFAT updates (the answer of the one query).
UINT8 IsSupportPfat();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetExtraDataReportsAtLoad();
