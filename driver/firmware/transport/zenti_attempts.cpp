/*
 * Runs the tries of every ZENTI call. RunZentiAttempts calls the given attempt up to the rule's
 * try count. It stops on success, on the rule's ending status, or on a status its retry mode does
 * not repeat. A per-function bitmap, shared by all calls, lets a once-per-load status be retried a
 * single time until ResetZentiAttemptsAtLoad clears it. RepeatZentiCall looks up the function's
 * rule and turns a try that raised no SMI into FFh.
 */
#include "firmware/transport/zenti_attempts.h"

#include "control/options/retry_options.h"
#include "base/log.h"
#include "firmware/transport/zenti_channel.h"
#include "base/memory_helpers.h"

namespace {

// The functions whose once-per-load status was retried since the driver was
// loaded, one bit each.
UINT8 RetriedOncePerLoad[256 / 8] = {};

// Claims the single once-per-load retry for Function: TRUE the first time, FALSE after that.
// Function 14h maps to byte 2, bit 4 (mask 10h).
BOOLEAN TakeOncePerLoadRetry(UINT8 Function) {
  UINT8 &Bits = RetriedOncePerLoad[Function / 8];
  const UINT8 Bit = static_cast<UINT8>(1u << (Function % 8));
  if (Bits & Bit) return FALSE;
  Bits = static_cast<UINT8>(Bits | Bit);
  return TRUE;
}

}  // namespace

BOOLEAN RunZentiAttempts(const ZentiRetryRule &Rule, ZentiAttempt Attempt, VOID *Context, UINT8 *Status) {
  *Status = ZENTI_NO_ANSWER;
  const UINT32 Tries = Rule.Tries == ZentiTries::One ? 1 : GetSmiAttemptCount();
  for (UINT32 Try = 1; Try <= Tries; ++Try) {
    // A closed channel, a NULL attempt or a try that raised no SMI ends the run with FALSE, even
    // after earlier tries succeeded in raising one.
    if (!IsZentiChannelOpen() || Attempt == NULL || !Attempt(Context, Status)) return FALSE;
    if (*Status == ZENTI_SUCCESS || Rule.RetryOn == ZentiRetryOn::Nothing) break;
    // Under the NotSupported rule only EFh goes round again; any other failure is final.
    if (Rule.RetryOn == ZentiRetryOn::NotSupported && *Status != ZENTI_NOT_SUPPORTED) break;
    if (*Status == Rule.EndsOn) {
      if (Rule.EndsOnLine != NULL) LogMessage(LogLevelDetail, Rule.EndsOnLine);
      break;
    }
    // OncePerLoad 00h means none, since 00h already left the loop above. For 14h, a 2Ah logs the
    // ME line and retries once. A second 2Ah in the same load ends the tries, and that retry still
    // uses up one of the Tries.
    if (Rule.OncePerLoad != ZENTI_SUCCESS && *Status == Rule.OncePerLoad) {
      if (Rule.OncePerLoadLine != NULL) LogMessage(LogLevelDetail, Rule.OncePerLoadLine);
      if (!TakeOncePerLoadRetry(Rule.Function)) break;
      LogMessage(LogLevelDetail, Rule.RecallLine, *Status);
      WaitSmiRetryDelay();
      continue;
    }
    LogMessage(LogLevelDetail, u" Call ZENTI failed. Error Code: 0x%02X, Retry Count: %02d\r\n", *Status, Try);
    WaitSmiRetryDelay();
  }
  // TRUE also when the tries ran out on a failure; the caller judges the status.
  return TRUE;
}

UINT8 RepeatZentiCall(UINT8 Function, ZentiAttempt Attempt, VOID *Context) {
  UINT8 Status = ZENTI_NO_ANSWER;
  const ZentiRetryRule Rule = ZentiRetryRuleOf(Function);
  return RunZentiAttempts(Rule, Attempt, Context, &Status) ? Status : ZENTI_NO_ANSWER;
}

VOID ResetZentiAttemptsAtLoad() {
  ZeroVariable(RetriedOncePerLoad);
}
