// OEM secure flash (ZENTI 4Ch): the whole NRX file handed to the firmware,
// which checks its signature in a first pass and flashes it in a second;
// where the firmware allows it, the file's FD goes down the block update.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The driver's side of one 4Ch call; the answer fields are filled on status 0.
struct OemSecureFlashRequest {
  UINT32 FileSize;  // 0: the probe
  UINT8 NotUsed;
  UINT8 Result;  // CL: the firmware's after-flash action
  UINT64 File;
  UINT8 SignatureValid;   // AH bit 0
  UINT8 FallbackAllowed;  // AH bit 1: the block update may take the FD
  UINT8 Done;             // AH bit 2
};
static_assert(sizeof(OemSecureFlashRequest) == 17);

struct OemSecureFlashAnswer {
  UINT8 Result;
  UINT8 SignatureValid;
  UINT8 FallbackAllowed;
  UINT8 Done;
};
static_assert(sizeof(OemSecureFlashAnswer) == 4);
#pragma pack(pop)

inline constexpr UINT8 OEM_SECURE_PASS_FLASH = 0;
inline constexpr UINT8 OEM_SECURE_PASS_SIGNATURE = 1;

// One 4Ch call (no retry). A probe (size 0) answered with any status but EFh
// counts as known.
BOOLEAN Zenti_4Ch(OemSecureFlashRequest *Request, UINT8 Pass);
BOOLEAN FuncZenti_4Ch(const UINT8 *File, UINT32 Size, UINT8 Pass, OemSecureFlashAnswer *Out);
BOOLEAN SMI_IsOemSecurePlatform();
// 1 on an OEM secure platform; asked once per driver life.
UINT8 IsOemSecurePlatform();
// The CompleteAction for a 4Ch after-flash action, then -r, -s and -n.
UINT8 MapOemSecureFlashAction(UINT8 Action);
// Both passes; *FallbackAllowed is set when a refused signature may fall
// back to the block update.
BOOLEAN RunOemSecureFlash(const UINT8 *File, UINT32 Size, UINT8 *FallbackAllowed);
// The NRX route of the shell update body.
BOOLEAN FuncUpdate_via4Ch(const UINT8 *File, UINT32 Size);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetOemSecureFlashAtLoad();
