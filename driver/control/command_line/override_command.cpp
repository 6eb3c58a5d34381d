#include "control/command_line/override_command.h"

#include "control/command_line/command_table.h"
#include "control/command_line/force_type.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/layout/rom_region_types.h"
#include "uefi/strings.h"

struct OverrideOption {
  const CHAR16 *Word;
  const CHAR16 *LogLine;
  UINT8 Id;
  BOOLEAN OemvOnly;
};

static constexpr OverrideOption OverrideOptions[] = {
    {u"forceit", u" Command -forceit\r\n", CMD_FORCE_IT, FALSE},
    {u"forcetype", u" Command -forcetype\r\n", CMD_FORCE_TYPE_OVERRIDE, FALSE},
    {u"nopause", u" Command -nopause\r\n", CMD_NO_PAUSE, FALSE},
    {u"mc", u" Command -mc\r\n", CMD_SKIP_MODEL_CHECK, FALSE},
    {u"all", u" Command -all\r\n", CMD_FORCE_ALL, FALSE},
    {u"alp", u" Command -alp for OEMV\r\n", CMD_FORCE_ALP, TRUE},
    {u"unvs", u" Command -unvs for OEMV\r\n", CMD_UPDATE_NVS, TRUE},
};

static BOOLEAN IsWord(const CHAR16 *Text, const CHAR16 *Word, BOOLEAN Exact) {
  INT32 Length = (INT32)StrLen(Word);
  return CompareUnicodeStringN(2, Text, Word, Exact ? Length + 1 : Length);
}

BOOLEAN ProcessOverrideArgument(const CHAR16 *Token) {
  TraceEnter("ProcessOverrideArgument");
  if (Token == NULL) {
    TraceExit("ProcessOverrideArgument", u"Input buffer is NULL");
    return FALSE;
  }
  // The prefix character is passed over, whatever it is.
  const CHAR16 *Rest = Token[0] != 0 ? Token + 1 : Token;
  for (const OverrideOption &Option : OverrideOptions) {
    if (Option.OemvOnly && !PciSubsystemVendorRules().OverrideTakesOemvOptions) continue;
    if (!IsWord(Rest, Option.Word, TRUE)) continue;
    LogMessage(4, Option.LogLine);
    SetCommandFlag(Option.Id, 1);
    TraceExit("ProcessOverrideArgument", NULL);
    return TRUE;
  }
  if (IsWord(Rest, u"ft:", FALSE)) {
    LogMessage(4, u" Command -ft:\r\n");
    UINT8 Type;
    if (ParseForceType(Rest + 3, &Type)) {
      SetSkipRegionType(Type);
      SetCommandFlag(CMD_FORCE_TYPE, 1);
    }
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
  if (Length / sizeof(CHAR16) > 0xFFFF) {
    TraceExit("LoadOverrideCommand", u"Process override command failed");
    return FALSE;
  }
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
    if (!GetNextUnicodeToken(Copy, u' ', &Cursor, Token, Length / sizeof(CHAR16) + 1)) break;
    if (Token[0] == 0) continue;
    ProcessOverrideArgument(Token);
  }
  FreeMemory((VOID **)&Copy);
  FreeMemory((VOID **)&Token);
  TraceExit("LoadOverrideCommand", NULL);
  return TRUE;
}
