// The conditional-data check (ZENTI 45h): the firmware judges data the tool
// offers (a BIOS version, the version trailer of an EC image), may return
// a value in ESI and, for an EC version, its current EC version string.
#pragma once

#include "uefi/base.h"

inline constexpr UINT8 CONDITIONAL_TYPE_BIOS_VERSION = 4;
inline constexpr UINT8 CONDITIONAL_TYPE_EC_VERSION = 6;
inline constexpr UINT32 CONDITIONAL_DATA_MAX = 4096;
inline constexpr UINT32 CONDITIONAL_ANSWER_SIZE = 4109;  // read back from buffer 1

#pragma pack(push, 1)
struct ConditionalDataInput {
  CHAR8 Signature[8];    // "$CHKCNDI"
  UINT32 StructureSize;  // data length + 16
  UINT8 DataType;
  UINT8 DataFormat;      // 0 to 3
  UINT16 DataLength;
  UINT8 Data[CONDITIONAL_DATA_MAX];
};
static_assert(sizeof(ConditionalDataInput) == 4112);

struct ConditionalDataOutput {
  CHAR8 Signature[8];    // "$CHKCNDO"
  UINT32 StructureSize;  // more than 12
  UINT8 ResultFlags;     // FFh type not known; bit 0 pass; bit 7 a value in ESI
  UINT8 Data[CONDITIONAL_ANSWER_SIZE - 13];
};
static_assert(sizeof(ConditionalDataOutput) == CONDITIONAL_ANSWER_SIZE);

struct ConditionalDataAnswer {
  UINT8 Status;
  ConditionalDataOutput Output;
  UINT32 Esi;
};
static_assert(sizeof(ConditionalDataAnswer) == 4114);
#pragma pack(pop)

BOOLEAN PrepareInputStructure(UINT8 Type, UINT8 Format, UINT16 Length, const VOID *Data,
                              ConditionalDataInput *Input);
BOOLEAN VerifyOutputStructure(const ConditionalDataOutput *Output);
BOOLEAN IsConditionalDataNotSupported(UINT8 ResultFlags);
BOOLEAN Zenti_45h(const ConditionalDataInput *Input, ConditionalDataAnswer *Answer);
// TRUE when the firmware answered (or does not know 45h or the type: then
// *Pass is 1). *Pass (may be NULL) is the firmware's verdict.
BOOLEAN SMI_CheckConditionalData(UINT8 Type, UINT8 Format, UINT16 Length, const VOID *Data, UINT8 *Pass);
BOOLEAN SMI_CheckEcVersion(const VOID *Data, UINT16 Length, UINT8 *Pass);

// The EC version string of the last type-6 answer (NULL before one).
const CHAR8 *GetEcVersionString();
// ESI of the last answer that returned a value (bit 7), else 0.
UINT32 GetConditionalDataExtraValue();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetConditionalDataAtLoad();
