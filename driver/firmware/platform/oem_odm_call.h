// The OEM/ODM custom call (ZENTI 1Ah): the tool tells the firmware that a
// BIOS update begins and how it ended. Every BIOS route makes these calls.
#pragma once

#include "uefi/base.h"

// CL and CH of a 1Ah call.
struct OemOdmCustomCode {
  UINT8 Action;
  UINT8 Status;
} __attribute__((packed));
static_assert(sizeof(OemOdmCustomCode) == 2);

// The pairs in use: (1, 0) the update begins, (2, 1) it succeeded, (2, 2) it
// failed.
enum OemOdmAction : UINT8 {
  OEM_ODM_ACTION_BEGIN = 1,
  OEM_ODM_ACTION_END = 2,
};
enum OemOdmStatus : UINT8 {
  OEM_ODM_STATUS_NONE = 0,
  OEM_ODM_STATUS_SUCCESS = 1,
  OEM_ODM_STATUS_FAILURE = 2,
};

// TRUE on status 00h; *Status (may be NULL) receives the last status.
BOOLEAN Zenti_1Ah(const OemOdmCustomCode *Request, UINT8 *Status);
// TRUE on 00h and on EFh: a firmware without the call lets the update go on.
BOOLEAN SMI_OemOdmCustom2(UINT8 Action, UINT8 Status);
