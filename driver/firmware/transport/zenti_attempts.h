// The one attempt loop of every ZENTI call: TriggerSmi and the own-routine
// callers run their tries through it, by the function's row of the retry
// policy (zenti_retry_policy.h).
#pragma once

#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_retry_policy.h"
#include "uefi/base.h"

// One try: copy the request into the physical buffers (again on every try)
// and raise the SMI, storing AL in *Status. FALSE when no SMI was raised.
typedef BOOLEAN (*ZentiAttempt)(VOID *Context, UINT8 *Status);

// Runs Attempt by Rule: the tries, the retry lines and delays, the statuses
// that end the tries. TRUE with the last AL in *Status; FALSE as soon as a
// try raised no SMI (the channel is closed or a copy failed).
BOOLEAN RunZentiAttempts(const ZentiRetryRule &Rule, ZentiAttempt Attempt, VOID *Context, UINT8 *Status);

// The loop by Function's row; returns the last status, FFh when a try raised
// no SMI.
UINT8 RepeatZentiCall(UINT8 Function, ZentiAttempt Attempt, VOID *Context);

// The same with a callable: BOOLEAN Attempt(UINT8 *Status).
template <typename Callable>
UINT8 RepeatZentiCall(UINT8 Function, Callable &Attempt) {
  return RepeatZentiCall(
      Function, [](VOID *Context, UINT8 *Status) -> BOOLEAN { return (*static_cast<Callable *>(Context))(Status); },
      &Attempt);
}

// The same for a routine that takes one record in buffer 1: Data is copied in
// again on every try, then Raise(PhysicalAddress) raises the SMI and returns
// AL. *Physical (when given) keeps where the copies went, as they go.
template <typename Routine>
UINT8 RepeatZentiCallWithBuffer1(UINT8 Function, const VOID *Data, UINT32 Size, UINT32 *Physical, Routine Raise) {
  auto Attempt = [&](UINT8 *Status) -> BOOLEAN {
    UINT32 TryAddress = 0;
    UINT32 *Address = Physical != NULL ? Physical : &TryAddress;
    if (!CopyToPhysicalMemory(SMI_BUFFER_1, Data, Size, Address)) return FALSE;
    *Status = Raise(*Address);
    return TRUE;
  };
  return RepeatZentiCall(Function, Attempt);
}

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetZentiAttemptsAtLoad();
