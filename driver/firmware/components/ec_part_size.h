// The firmware's EC part (ZENTI 21h): how large the EC flash is, in one part
// or several, and the check of an EC image against it. The firmware is asked
// once per driver load, with the first EC image size that is checked.
#pragma once

#include "uefi/base.h"

inline constexpr UINT8 EC_SIZE_CODE_OTHER = 0xFF;  // several parts, or a size without a code
inline constexpr UINT32 EC_PART_RECORD_SIZE = 52;
inline constexpr UINT32 MAX_EC_PARTS = 10;

#pragma pack(push, 1)
// The size code travels in CL and CH; the rest goes to buffer 1.
struct EcPartInfoInput {
  UINT8 SizeCode;
  CHAR8 Signature[8];  // "$BUFFER_"
  UINT32 ImageSize;
  UINT8 Zero[40];
};
static_assert(sizeof(EcPartInfoInput) == 1 + EC_PART_RECORD_SIZE);

// Record: buffer 1 after the call; for code FFh {"$ECINFO_"; u32 count;
// u32 size [10]}.
struct EcPartInfoAnswer {
  UINT8 Status;
  UINT8 ReturnedCode;  // CL
  UINT8 Record[EC_PART_RECORD_SIZE];
};
static_assert(sizeof(EcPartInfoAnswer) == 2 + EC_PART_RECORD_SIZE);

struct EcPartTable {
  UINT32 PartCount;
  UINT32 WholeSize;
  UINT32 PartSize[MAX_EC_PARTS];
};
static_assert(sizeof(EcPartTable) == 48);
#pragma pack(pop)

// 00h 64 KiB, 01h 128 KiB ... 05h 2 MiB; FFh for any other size.
UINT8 GetEcSizeCode(UINT32 Size);
// The size of codes 00h to 05h, Default for FFh, 0 for any other code.
UINT32 GetEcSizeFromCode(UINT8 Code, UINT32 Default);

BOOLEAN Zenti_21h(const EcPartInfoInput *Input, EcPartInfoAnswer *Answer);
// Fills the part table from the returned code and the answer record. FALSE
// for a list without its tag or with more parts than the table holds.
BOOLEAN Process21hOutputData(UINT8 Code, const UINT8 *Answer);
BOOLEAN FuncGetEcPartInfo(UINT32 EcSize);
const EcPartTable *GetEcPartTable();

// FALSE when the image is larger than the whole EC part.
BOOLEAN CheckEcPartSize(UINT32 EcSize);
// The first call of the driver load asks the firmware; every call checks
// against that one answer. TRUE when an EC image of this size fits.
BOOLEAN SMI_CheckEcPartSize(UINT32 EcSize);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetEcPartSizeAtLoad();
