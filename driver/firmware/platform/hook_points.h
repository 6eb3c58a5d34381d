// Hook points (ZENTI 1Fh): the firmware is told at fixed points of the run,
// around every dialog among them, and may answer with an error number.
#pragma once

#include "firmware/transport/zenti_status.h"
#include "uefi/base.h"

enum HookPoint : UINT8 {
  HOOK_AP_TERMINATE = 0x00,
  HOOK_AP_LAUNCH = 0x01,
  HOOK_BEFORE_READ_ROM = 0x02,
  HOOK_BEFORE_WRITE_ROM = 0x03,
  HOOK_BEFORE_WRITE_EC = 0x04,
  HOOK_BEFORE_DIALOG = 0x05,
  HOOK_AFTER_DIALOG = 0x06,
  HOOK_BEFORE_READ_EC = 0x07,
  HOOK_AFTER_READ_EC = 0x08,
  HOOK_AFTER_READ_ROM = 0x09,
  HOOK_AFTER_WRITE_ROM = 0x0A,
  HOOK_AFTER_WRITE_EC = 0x0B,
};

inline constexpr UINT8 HOOK_POINT_NAME_GROUP = 1;
extern const CodeTextEntry HookPointNames[];

#pragma pack(push, 1)
struct HookPointAnswer {
  UINT8 Status;
  UINT32 Edi;
};
static_assert(sizeof(HookPointAnswer) == 5);
#pragma pack(pop)

BOOLEAN Zenti_1Fh(const UINT32 *Point, HookPointAnswer *Answer);
// Logs and sends the hook point; the callers go on whatever it answers.
BOOLEAN SMI_ApHookPoint(UINT8 Point);
// EDI of the last answered 1Fh call (0 when the firmware left it alone).
UINT32 GetHookPointResult();
// A result from 1 to 255 is an error number: shows its [UI] message when
// there is one and answers TRUE.
BOOLEAN ShowHookPointError();
// A key wait between "Before Dialog" and "After Dialog": the key's character.
CHAR16 WaitKeyWithHookPoint();
// A "press any key" pause between the same two hook points.
VOID PauseWithHookPoint();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetHookPointsAtLoad();
