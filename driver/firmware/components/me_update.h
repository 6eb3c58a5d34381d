// ME updates. The native ME image and the images the ME updates (ISH, PDT,
// IOM, MG PHY, Thunderbolt, retimer) go to the firmware through 32h, one
// function code per kind; the native ME update's progress is asked for until
// it reaches 100 percent. An OEM ME image goes through Intel's ME update tool,
// run by the front end from a one-line script.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The 32h request ("$MEI"), in buffer 1 (ECX).
struct MeSettingStructure {
  CHAR8 Signature[4];  // "$MEI"
  UINT32 StructureSize;  // 64
  UINT8 Function;        // ME_FUNCTION_*
  UINT8 Reserved1[3];
  UINT32 DataSize;  // the whole image (0 for the query)
  UINT8 OemId[16];  // function 0: the OEM ID GUID
  UINT8 SecondGuid[16];
  UINT16 RetimerWord;  // function 9
  UINT8 RetimerByte;   // function 9
  UINT8 Reserved2[13];
};
static_assert(sizeof(MeSettingStructure) == 64);

// The 32h answer ("$MEO"), written over the start of the request.
struct MeResultStructure {
  CHAR8 Signature[4];  // "$MEO"
  UINT32 NotRead;
  UINT32 BiosStatus;  // 0 success, else the firmware's error code
  UINT8 Percentage;   // native ME update progress, 0 to 100
};
static_assert(sizeof(MeResultStructure) == 13);
#pragma pack(pop)

enum MeFunction : UINT8 {
  ME_FUNCTION_NATIVE_ME = 0,
  ME_FUNCTION_PERCENTAGE = 1,
  ME_FUNCTION_ISH = 4,
  ME_FUNCTION_PDT = 5,
  ME_FUNCTION_IOM = 6,
  ME_FUNCTION_MGPHY = 7,
  ME_FUNCTION_TBT = 8,
  ME_FUNCTION_RETIMER = 9,
};

// The 64-byte setting with the image it describes.
struct MeSetting {
  MeSettingStructure Structure;
  const VOID *Data;  // Structure.DataSize bytes
};

// The status of the last call and the answer.
struct MeResult {
  UINT8 Status;
  MeResultStructure Result;
};

// The caller's request.
struct NativeMeRequest {
  UINT8 Function;
  UINT32 DataSize;
  const VOID *Data;
  const EFI_GUID *OemId;       // NULL: zero
  const EFI_GUID *SecondGuid;  // always NULL
  UINT16 RetimerWord;
  UINT8 RetimerByte;
};

struct NativeMeResult {
  UINT8 Status;
  UINT32 BiosStatus;
  UINT8 Percentage;
};

// One 32h call with the whole image in buffer 2 (ESI), or no data.
BOOLEAN Zenti_32h(const MeSetting *Setting, MeResult *Result);
// The same in chunks through the capsule buffer (reserved memory): EDI the
// chunk's length, the chunks in order from the first byte.
BOOLEAN Zenti_32hMulti(const MeSetting *Setting, MeResult *Result);
// Builds the setting, calls (chunked while the reserved memory is in use)
// and checks the answer; a BiosStatus other than 0 is printed and fails.
BOOLEAN FuncUpdateNativeMe(const NativeMeRequest *Request, NativeMeResult *Result);

BOOLEAN SMI_WriteIntelNativeMe(const VOID *Data, UINT32 Size, const EFI_GUID *OemIdGuid);
BOOLEAN SMI_QueryUpdatePercentage(UINT8 *Percentage);
BOOLEAN SMI_WriteMeSubRegion(UINT8 Function, const VOID *Data, UINT32 Size);
BOOLEAN SMI_WriteIsh(const VOID *Data, UINT32 Size);
BOOLEAN SMI_WritePdt(const VOID *Data, UINT32 Size);
BOOLEAN SMI_WriteIom(const VOID *Data, UINT32 Size);
BOOLEAN SMI_WriteMgphy(const VOID *Data, UINT32 Size);
BOOLEAN SMI_WriteTbt(const VOID *Data, UINT32 Size);
BOOLEAN SMI_WriteRetimer(const VOID *Data, UINT32 Size, UINT16 RetimerWord, UINT8 RetimerByte);

// The write and the progress poll, with the screen lines; with
// PauseOnFailure a failure waits for a key.
BOOLEAN UpdateNativeMe(const UINT8 *Data, UINT32 Size, const EFI_GUID *OemIdGuid, BOOLEAN PauseOnFailure);
BOOLEAN UpdateIsh(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure);
BOOLEAN UpdatePdt(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure);
BOOLEAN UpdateIom(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure);
BOOLEAN UpdateMgphy(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure);
BOOLEAN UpdateTbt(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure);
BOOLEAN UpdateRetimer(const UINT8 *Data, UINT32 Size, UINT16 RetimerWord, UINT8 RetimerByte, BOOLEAN PauseOnFailure);

// [UpdateOEMME]: TRUE, touching nothing, when MEFileName is empty. The file
// name and the command must be plain (letters, digits and ._- in the name,
// also :=/ in the command's blank-separated words), else nothing is written.
BOOLEAN UpdateOemMe();
