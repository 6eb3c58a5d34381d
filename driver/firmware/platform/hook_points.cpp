/*
 * Tells the firmware of hook points through ZENTI 1Fh and keeps the EDI of the last answered call
 * as a result that ShowHookPointError reads as an error number. Key waits are wrapped between the
 * Before Dialog and After Dialog points, so the After Dialog answer replaces any result left by
 * earlier points.
 */
#include "firmware/platform/hook_points.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/config/ini_settings.h"
#include "firmware/transport/zenti_transport.h"

const CodeTextEntry HookPointNames[] = {
    {HOOK_POINT_NAME_GROUP, HOOK_AP_TERMINATE, u"AP Terminate"},
    {HOOK_POINT_NAME_GROUP, HOOK_AP_LAUNCH, u"AP Launch"},
    {HOOK_POINT_NAME_GROUP, HOOK_BEFORE_READ_ROM, u"Before Read ROM"},
    {HOOK_POINT_NAME_GROUP, HOOK_BEFORE_WRITE_ROM, u"Before Write ROM"},
    {HOOK_POINT_NAME_GROUP, HOOK_BEFORE_WRITE_EC, u"Before Write EC"},
    {HOOK_POINT_NAME_GROUP, HOOK_BEFORE_DIALOG, u"Before Dialog"},
    {HOOK_POINT_NAME_GROUP, HOOK_AFTER_DIALOG, u"After Dialog"},
    {HOOK_POINT_NAME_GROUP, HOOK_BEFORE_READ_EC, u"Before Read EC"},
    {HOOK_POINT_NAME_GROUP, HOOK_AFTER_READ_EC, u"After Read EC"},
    {HOOK_POINT_NAME_GROUP, HOOK_AFTER_READ_ROM, u"After Read ROM"},
    {HOOK_POINT_NAME_GROUP, HOOK_AFTER_WRITE_ROM, u"After Write ROM"},
    {HOOK_POINT_NAME_GROUP, HOOK_AFTER_WRITE_EC, u"After Write EC"},
    {CODE_TEXT_END_GROUP, 0, NULL},
};

namespace {

constexpr UINT8 kHookPointsFunction = 0x1F;

UINT32 HookPointResult = 0;

}  // namespace

BOOLEAN Zenti_1Fh(const UINT32 *Point, HookPointAnswer *Answer) {
  TraceEnter("Zenti_1Fh");
  if (Point == NULL) return ZentiFail("Zenti_1Fh", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(TRUE, kHookPointsFunction, *Point, 0, 0, NULL, &Block)) return ZentiFail("Zenti_1Fh", kZentiCallDriverFailed);
  const UINT8 Status = ZentiStatusOf(Block);
  // Stored before the status check, so a failing status still replaces the result; a failed
  // trigger keeps the earlier one.
  HookPointResult = Block.Edi;
  if (Answer != NULL) {
    Answer->Status = Status;
    Answer->Edi = Block.Edi;
  }
  if (Status != ZENTI_SUCCESS) return ZentiFail("Zenti_1Fh", kZentiNotSuccess);
  TraceExit("Zenti_1Fh");
  return TRUE;
}

BOOLEAN SMI_ApHookPoint(UINT8 Point) {
  TraceEnter("SMI_ApHookPoint");
  LogMessage(LogLevelDetail, u" (0x%02X) [%s]\r\n", Point, GetCodeDescription(HookPointNames, HOOK_POINT_NAME_GROUP, Point));
  const UINT32 Argument = Point;
  HookPointAnswer Answer = {};
  if (!Zenti_1Fh(&Argument, &Answer)) return ZentiFail("SMI_ApHookPoint", kZentiFailed);
  TraceExit("SMI_ApHookPoint");
  return TRUE;
}

UINT32 GetHookPointResult() { return HookPointResult; }

BOOLEAN ShowHookPointError() {
  const UINT32 Result = GetHookPointResult();
  // 0 and values over 255 are not error numbers: the call answers FALSE and shows nothing.
  if (Result < 1 || Result > 0xFF) return FALSE;
  CHAR8 *Text = NULL;
  if (GetHookPointErrorMessage(&Text, Result) && Text != NULL && Text[0] != 0) PrintScreenMessage(u"\r\n%a\r\n", Text);
  FreeMemory(&Text);
  // Answers TRUE for any error number, also when no message is found or the message is empty.
  return TRUE;
}

CHAR16 WaitKeyWithHookPoint() {
  // The hook point answers are not checked; the key is waited for regardless.
  SMI_ApHookPoint(HOOK_BEFORE_DIALOG);
  const CHAR16 Key = WaitForKeyStroke();
  SMI_ApHookPoint(HOOK_AFTER_DIALOG);
  return Key;
}

// Any key ends the pause, and the key itself is discarded.
VOID PauseWithHookPoint() { WaitKeyWithHookPoint(); }

VOID ResetHookPointsAtLoad() {
  HookPointResult = 0;
}
