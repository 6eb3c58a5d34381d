// How often each ZENTI function is tried and what ends its tries: one row per
// function, read by the one attempt loop (zenti_attempts.h) that TriggerSmi
// and every own-routine caller run.
#pragma once

#include "firmware/transport/zenti_status.h"
#include "uefi/base.h"

// How many tries a call gets.
enum class ZentiTries : UINT8 {
  FromSettings,  // GetSmiAttemptCount: [Others] SMIErrorRetry or -rt:
  One,           // a single try
};

// Which answers are tried again (00h always ends the tries).
enum class ZentiRetryOn : UINT8 {
  NotSupported,  // only EFh: TriggerSmi's rule
  AnyFailure,    // any status but 00h: the own routines' rule
  Nothing,       // called once: no retry line, no delay
};

struct ZentiRetryRule {
  UINT8 Function;
  ZentiTries Tries;
  ZentiRetryOn RetryOn;
  // A failure status that ends the tries at once (00h: none but success).
  UINT8 EndsOn;
  // Logged when EndsOn ends the tries (NULL: nothing).
  const CHAR16 *EndsOnLine;
  // A status retried once per driver load and ending the tries after that
  // (00h: none); OncePerLoadLine is logged on every such answer,
  // RecallLine (with the status) before the one retry.
  UINT8 OncePerLoad;
  const CHAR16 *OncePerLoadLine;
  const CHAR16 *RecallLine;
};

namespace zenti_retry_detail {
constexpr ZentiRetryRule Trigger(UINT8 Function) {
  return {Function, ZentiTries::FromSettings, ZentiRetryOn::NotSupported, ZENTI_SUCCESS, NULL, ZENTI_SUCCESS, NULL, NULL};
}
constexpr ZentiRetryRule TriggerOnce(UINT8 Function) {
  return {Function, ZentiTries::One, ZentiRetryOn::NotSupported, ZENTI_SUCCESS, NULL, ZENTI_SUCCESS, NULL, NULL};
}
constexpr ZentiRetryRule Repeat(UINT8 Function) {
  return {Function, ZentiTries::FromSettings, ZentiRetryOn::AnyFailure, ZENTI_SUCCESS, NULL, ZENTI_SUCCESS, NULL, NULL};
}
constexpr ZentiRetryRule CalledOnce(UINT8 Function) {
  return {Function, ZentiTries::One, ZentiRetryOn::Nothing, ZENTI_SUCCESS, NULL, ZENTI_SUCCESS, NULL, NULL};
}
}  // namespace zenti_retry_detail

// Sorted by function. A function without a row follows TriggerSmi's rule.
inline constexpr ZentiRetryRule kZentiRetryPolicy[] = {
    // Tried once through TriggerSmi: variables and the reserved-memory query.
    zenti_retry_detail::TriggerOnce(0x00),
    zenti_retry_detail::TriggerOnce(0x01),
    zenti_retry_detail::Trigger(0x10),
    zenti_retry_detail::Repeat(0x11),
    zenti_retry_detail::Trigger(0x12),
    zenti_retry_detail::Trigger(0x13),
    // ROM read: a locked ME region (2Ah) is asked once more per driver load.
    {0x14, ZentiTries::FromSettings, ZentiRetryOn::AnyFailure, ZENTI_SUCCESS, NULL, ZENTI_ME_LOCKED,
     u" Read failed because ME is locked.\r\n", u" Recall try to unlock it. Error Code: 0x%02X\r\n"},
    // ROM write: 29h skips the block.
    {0x15, ZentiTries::FromSettings, ZentiRetryOn::AnyFailure, ZENTI_SKIP_BLOCK, NULL, ZENTI_SUCCESS, NULL, NULL},
    zenti_retry_detail::Repeat(0x16),
    zenti_retry_detail::Trigger(0x17),
    zenti_retry_detail::Repeat(0x19),
    zenti_retry_detail::Repeat(0x1A),
    zenti_retry_detail::Repeat(0x1B),
    zenti_retry_detail::Trigger(0x1C),
    zenti_retry_detail::Trigger(0x1D),
    zenti_retry_detail::Trigger(0x1E),
    zenti_retry_detail::Trigger(0x1F),
    zenti_retry_detail::Repeat(0x20),
    // EC read: a firmware without it answers EFh.
    {0x21, ZentiTries::FromSettings, ZentiRetryOn::AnyFailure, ZENTI_NOT_SUPPORTED,
     u" ZENTI function not support\r\n", ZENTI_SUCCESS, NULL, NULL},
    zenti_retry_detail::Trigger(0x23),
    zenti_retry_detail::Trigger(0x24),
    zenti_retry_detail::Trigger(0x25),
    zenti_retry_detail::Trigger(0x32),
    zenti_retry_detail::Repeat(0x41),
    zenti_retry_detail::Repeat(0x42),
    zenti_retry_detail::Repeat(0x43),
    zenti_retry_detail::Repeat(0x44),
    zenti_retry_detail::Trigger(0x45),
    // Secure flash hand-overs: the firmware acts on the first call.
    zenti_retry_detail::CalledOnce(0x48),
    zenti_retry_detail::Repeat(0x49),
    zenti_retry_detail::CalledOnce(0x4C),
    zenti_retry_detail::Trigger(0x4D),
    zenti_retry_detail::TriggerOnce(0x83),
};

inline constexpr UINTN kZentiRetryPolicyRows = sizeof(kZentiRetryPolicy) / sizeof(kZentiRetryPolicy[0]);

namespace zenti_retry_detail {
constexpr bool RowsAreSound() {
  for (UINTN i = 0; i < kZentiRetryPolicyRows; ++i) {
    const ZentiRetryRule &Row = kZentiRetryPolicy[i];
    if (i > 0 && kZentiRetryPolicy[i - 1].Function >= Row.Function) return false;
    // An ending status is a failure, and only the own routines' rule retries it.
    if (Row.EndsOn != ZENTI_SUCCESS && Row.RetryOn != ZentiRetryOn::AnyFailure) return false;
    if (Row.EndsOnLine != NULL && Row.EndsOn == ZENTI_SUCCESS) return false;
    if (Row.OncePerLoad != ZENTI_SUCCESS &&
        (Row.RetryOn != ZentiRetryOn::AnyFailure || Row.OncePerLoad == Row.EndsOn || Row.RecallLine == NULL))
      return false;
    // Called once means one try; the own routines' rule always has its tries.
    if (Row.RetryOn == ZentiRetryOn::Nothing && Row.Tries != ZentiTries::One) return false;
    if (Row.RetryOn == ZentiRetryOn::AnyFailure && Row.Tries != ZentiTries::FromSettings) return false;
  }
  return true;
}
}  // namespace zenti_retry_detail
static_assert(zenti_retry_detail::RowsAreSound(), "retry rows: sorted, unique, each rule consistent");

// Function's rule: its row, or TriggerSmi's rule with the tries from settings.
constexpr ZentiRetryRule ZentiRetryRuleOf(UINT8 Function) {
  for (const ZentiRetryRule &Row : kZentiRetryPolicy)
    if (Row.Function == Function) return Row;
  return zenti_retry_detail::Trigger(Function);
}
