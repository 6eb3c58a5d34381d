/*
 * Holds the values given by "-rt:" and "-vrt:". Each getter uses the option when its command flag
 * is set, and the [Others] value otherwise. Both sources count retries, so the getters add one to
 * give attempts.
 */
#include "control/options/retry_options.h"

#include "control/command_line/command_table.h"
#include "base/log.h"
#include "base/timing.h"
#include "control/config/ini_settings.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "uefi/strings.h"

static constexpr UINT8 kSmiRetryCountAtLoad = 5;
static constexpr UINT8 kVerifyRetryCountAtLoad = 3;
static UINT8 SmiRetryCountOption = kSmiRetryCountAtLoad;
static UINT32 SmiRetryDelayOption = 0;
static UINT8 VerifyRetryCountOption = kVerifyRetryCountAtLoad;

// Longest value the token buffer can hand over (the joined command line).
static constexpr UINT32 RETRY_VALUE_CHARS = 512;

VOID ProcessSmiRetryArgument(const CHAR16 *Value) {
  if (Value == NULL) return;
  // Cut at the comma in a copy: the value belongs to the caller.
  CHAR16 Count[RETRY_VALUE_CHARS] = {};
  // At most 511 chars are copied, so the copy always ends in a terminator.
  StrnCpyS(Count, RETRY_VALUE_CHARS, Value, RETRY_VALUE_CHARS - 1);
  // What comes before the first comma is the count and what comes after is the delay: "3,100"
  // gives 3 and 100. With no comma the delay keeps its earlier value, 0 at load.
  for (UINT32 i = 0; Count[i] != 0; ++i) {
    if (Count[i] == u',') {
      Count[i] = 0;
      SmiRetryDelayOption = UnicodeDecimalToUint(&Count[i + 1]);
      break;
    }
  }
  // The cast keeps the low 8 bits: 300 becomes 44.
  SmiRetryCountOption = (UINT8)UnicodeDecimalToUint(Count);
  LogMessage(LogLevelDetail, u" SMI error retry count (%2X), SMI error retry delay (%2X)\r\n",
             SmiRetryCountOption, SmiRetryDelayOption);
}

VOID ProcessVerifyRetryArgument(const CHAR16 *Value) {
  // An empty value leaves the previous count in place.
  if (Value == NULL || Value[0] == 0) return;
  VerifyRetryCountOption = (UINT8)UnicodeDecimalToUint(Value);
  LogMessage(LogLevelDetail, u" Verify error retry count %2X\r\n", VerifyRetryCountOption);
}

UINT32 GetSmiAttemptCount() {
  UINT8 Retries = IsCommandFlagSet(CMD_SMI_RETRY) ? SmiRetryCountOption
                                                  : (UINT8)IniSettings.Others.SMIErrorRetry;
  // Retries plus one: 0 gives one try and 255 gives 256.
  return (UINT32)Retries + 1;
}

VOID WaitSmiRetryDelay() {
  // The same flag that picks the count picks the delay, so an option without a comma waits the
  // delay held here and ignores [Others].
  DelayMilliseconds(IsCommandFlagSet(CMD_SMI_RETRY) ? SmiRetryDelayOption
                                                    : IniSettings.Others.SMIErrorRetryDelay);
}

UINT32 GetVerifyAttemptCount() {
  UINT8 Retries = IsCommandFlagSet(CMD_VERIFY_RETRY) ? VerifyRetryCountOption
                                                     : (UINT8)IniSettings.Others.VerifyErrorRetry;
  return (UINT32)Retries + 1;
}

VOID ResetRetryOptionsAtLoad() {
  SmiRetryCountOption = kSmiRetryCountAtLoad;
  SmiRetryDelayOption = 0;
  VerifyRetryCountOption = kVerifyRetryCountAtLoad;
}
