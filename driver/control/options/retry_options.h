// Tries and delay of every ZENTI call ("-rt:", [Others] SMIErrorRetry and
// SMIErrorRetryDelay) and the write attempts of a verified block ("-vrt:",
// [Others] VerifyErrorRetry).
#pragma once

#include "uefi/base.h"

// The value after "-rt:": "TIMES" or "TIMES,DELAY", decimal.
VOID ProcessSmiRetryArgument(const CHAR16 *Value);
// The value after "-vrt:": "TIMES", decimal.
VOID ProcessVerifyRetryArgument(const CHAR16 *Value);

// Tries of one SMI call, 1 to 256.
UINT32 GetSmiAttemptCount();
// Waits the delay between two tries of an SMI call.
VOID WaitSmiRetryDelay();
// Write attempts of one verified block, 1 to 256.
UINT32 GetVerifyAttemptCount();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetRetryOptionsAtLoad();
