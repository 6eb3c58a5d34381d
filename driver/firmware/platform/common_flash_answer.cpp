/*
 * Keeps the firmware's 44h answer in file-level state from SetCommonFlashAnswer until
 * ResetCommonFlashAnswerAtLoad. The getters and CommonFlashActionOverride read it, and nothing
 * counts as permitted before an answer is set.
 */
#include "firmware/platform/common_flash_answer.h"

#include "base/log.h"
#include "base/memory_helpers.h"

namespace {

UINT8 AnswerActive = 0;
UINT8 AnswerPermits = 0;
UINT16 AnswerMessage = 0;
UINT16 AnswerAction = 0;

}  // namespace

VOID SetCommonFlashAnswer(const CommonFlashAnswer *Answer) {
  if (Answer == NULL) return;
  AnswerActive = 1;
  AnswerPermits = Answer->Permit == 1;
  AnswerMessage = Answer->MessageNumber;
  AnswerAction = Answer->Action;
  LogMessage(LogLevelDetail, u" Zenti 44h Status\r\n ---------+--------\r\n    permit  %d\r\n  message#  0x%X\r\n    action  %d\r\n",
             AnswerPermits, AnswerMessage, AnswerAction);
}

BOOLEAN IsCommonFlashActive() { return AnswerActive; }
BOOLEAN IsCommonFlashPermitted() { return AnswerActive && AnswerPermits; }
UINT16 GetCommonFlashMessageNumber() { return AnswerMessage; }

BOOLEAN CommonFlashActionOverride(UINT8 *Action) {
  if (Action == NULL || !AnswerActive || !AnswerPermits) return FALSE;
  // Action 1 becomes 0 (return to OS) and 2 or 3 becomes 1 (shutdown); any other value leaves
  // *Action as it was, yet the call still logs and answers TRUE.
  if (AnswerAction == 1)
    *Action = 0;
  else if (AnswerAction == 2 || AnswerAction == 3)
    *Action = 1;
  LogMessage(LogLevelDetail, u" ODM Common Flash Action override 0x%02X\r\n", *Action);
  return TRUE;
}

VOID ResetCommonFlashAnswerAtLoad() {
  ZeroVariable(AnswerActive);
  ZeroVariable(AnswerPermits);
  ZeroVariable(AnswerMessage);
  ZeroVariable(AnswerAction);
}
