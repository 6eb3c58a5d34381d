/*
 * Applies the stored override command of a capsule-mode run. LoadOverrideCommand copies the UTF-16
 * text, splits it at blanks and passes each non-empty token to ProcessOverrideArgument. That
 * function checks the token after its first character against the records that carry an override
 * log line, logs the first match's line, and applies its action with the text after the matched
 * word as the value.
 */
#include "control/command_line/override_command.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/tokenizers.h"
#include "control/command_line/option_actions.h"
#include "control/command_line/option_records.h"
#include "firmware/platform/vendor_rules.h"
#include "uefi/strings.h"

BOOLEAN ProcessOverrideArgument(const CHAR16 *Token) {
  TraceEnter("ProcessOverrideArgument");
  if (Token == NULL) {
    TraceExit("ProcessOverrideArgument", u"Input buffer is NULL");
    return FALSE;
  }
  // The prefix character is passed over, whatever it is.
  const CHAR16 *Rest = Token[0] != 0 ? Token + 1 : Token;
  for (const OptionRecord &Option : kOptionRecords) {
    if (Option.OverrideLogLine == NULL) continue;
    // Records marked OEMV-only are tried only when the platform's vendor rules let the override
    // take them.
    if (Option.OemvOnly && !PciSubsystemVendorRules().OverrideTakesOemvOptions) continue;
    const CHAR16 *Word = MatchOptionWord(Option, Rest);
    if (Word == NULL) continue;
    LogMessage(LogLevelDetail, Option.OverrideLogLine);
    // A refused value (a -ft: type that does not convert) is passed over.
    ApplyOptionAction(Option, Token, Rest + StrLen(Word));
    // Only the first matching record acts. A token that matches none changes nothing and still
    // gives TRUE.
    break;
  }
  TraceExit("ProcessOverrideArgument", NULL);
  return TRUE;
}

BOOLEAN LoadOverrideCommand(const CHAR16 *Text, UINT32 Length) {
  TraceEnter("LoadOverrideCommand");
  if (Text == NULL) {
    TraceExit("LoadOverrideCommand", u"Input buffer is NULL");
    return FALSE;
  }
  // Whole characters only; the splitter's cursor is 16 bits wide.
  Length &= ~1u;
  // The bound counts characters, because that is what the UINT16 cursor indexes.
  if (Length / sizeof(CHAR16) > 0xFFFF) {
    TraceExit("LoadOverrideCommand", u"Process override command failed");
    return FALSE;
  }
  // The two extra bytes leave a zero terminator after the copied text. Token is just as large, so
  // even a token spanning the whole text fits.
  CHAR16 *Copy = (CHAR16 *)AllocateZeroMemory(Length + 2);
  CHAR16 *Token = (CHAR16 *)AllocateZeroMemory(Length + 2);
  if (Copy == NULL || Token == NULL) {
    FreeMemory((VOID **)&Copy);
    FreeMemory((VOID **)&Token);
    TraceExit("LoadOverrideCommand", u"Allocate memory failed");
    return FALSE;
  }
  CopyBuffer(Copy, Text, Length);
  UINT16 Cursor = 0;
  while (TRUE) {
    ZeroBuffer(Token, Length + 2);
    // The size passed counts characters plus the terminator: a 10-byte text gives 5 + 1.
    if (!GetNextUnicodeToken(Copy, u' ', &Cursor, Token, Length / sizeof(CHAR16) + 1)) break;
    // Consecutive blanks yield empty tokens, which are skipped.
    if (Token[0] == 0) continue;
    ProcessOverrideArgument(Token);
  }
  FreeMemory((VOID **)&Copy);
  FreeMemory((VOID **)&Token);
  TraceExit("LoadOverrideCommand", NULL);
  return TRUE;
}
