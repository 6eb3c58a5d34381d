// The firmware's common-flash answer (ZENTI 44h) once it is in force: the
// driver's own power tests are off, and its after-flash action replaces the
// one of the settings whenever the completion action is set.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// The first 6 bytes of buffer 2 after a 44h call.
struct CommonFlashAnswer {
  UINT16 Permit;         // 1 permits the flash
  UINT16 MessageNumber;
  UINT16 Action;         // 1 return to the OS, 2 or 3 shut down, others keep the setting
};
static_assert(sizeof(CommonFlashAnswer) == 6);
#pragma pack(pop)

// Keeps the answer for the rest of the driver's life and logs it.
VOID SetCommonFlashAnswer(const CommonFlashAnswer *Answer);
BOOLEAN IsCommonFlashActive();
BOOLEAN IsCommonFlashPermitted();
UINT16 GetCommonFlashMessageNumber();
// With a permitting answer in force: applies its action to *Action and
// answers TRUE. Otherwise FALSE and *Action stays.
BOOLEAN CommonFlashActionOverride(UINT8 *Action);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetCommonFlashAnswerAtLoad();
