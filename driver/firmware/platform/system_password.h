// The BIOS password through the firmware (ZENTI 43h): the driver never knows
// the password, it asks whether one is set and whether a given one is right.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 PASSWORD_FIELD_SIZE = 256;  // 255 characters and a NUL

#pragma pack(push, 1)
// The record of buffer 1, answered in place.
struct PasswordStructure {
  CHAR8 Signature[8];  // "$PASSWDI"
  UINT32 Size;         // 269
  UINT8 Request;       // PASSWORD_REQUEST_*; the answer to a status query
  CHAR8 Password[PASSWORD_FIELD_SIZE];  // zero-padded; byte 0 the answer to a check
};
static_assert(sizeof(PasswordStructure) == 269);
#pragma pack(pop)

inline constexpr UINT8 PASSWORD_REQUEST_STATUS = 0;
inline constexpr UINT8 PASSWORD_REQUEST_CHECK = 1;

// One 43h exchange with its retries: TRUE with the answer byte of the
// request. FALSE when the call failed after all attempts; *FinalStatus
// (when given) holds the last status then (FFh when no SMI was raised).
// The record is zeroed in memory and in buffer 1 once answered.
BOOLEAN SMI_CheckPasswordByBios(UINT8 Request, const CHAR8 *Password, UINT8 *Answer, UINT8 *FinalStatus = NULL);
// *Set := 0 (answer 0) or 1 (answer 1 or 2); left for any other answer.
BOOLEAN GetSystemPasswordStatus(UINT8 *Set, UINT8 *FinalStatus = NULL);
// *Right := 1 and *Defined := 1 for answer 0, 0 and 1 for answer 1, 0 and 0
// for any other answer (either may be NULL).
BOOLEAN CheckSystemPassword(const CHAR8 *Password, UINT8 *Right, UINT8 *Defined);
