/*
 * Finds each "-OemCus" or "/OemCus" option, checks that the argument after it starts with "CUS",
 * and hands that word to the firmware's parameter list as 8-bit text. Each accepted value is
 * marked consumed so the main parse skips it. The first bad value shows the banner and an error
 * and stops the scan; words added before it stay added.
 */
#include "control/options/customer_parameter.h"

#include "control/output/banner.h"
#include "control/files/command_line.h"
#include "control/command_line/consumed_arguments.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/number_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "firmware/platform/bios_parameters.h"
#include "uefi/strings.h"

static BOOLEAN AddCustomerWord(const CHAR16 *Value) {
  UINT32 Length = (UINT32)StrLen(Value);
  CHAR8 *Word = (CHAR8 *)AllocateZeroMemory(Length + 1);
  if (Word == NULL) return FALSE;
  // Only the low byte of each character is kept.
  for (UINT32 i = 0; i < Length; ++i) Word[i] = (CHAR8)(Value[i] & 0xFF);
  AddBiosParameter(Word);
  FreeMemory((VOID **)&Word);
  return TRUE;
}

BOOLEAN ProcessOemCusArgument() {
  CHAR16 **List = GetArgumentList();
  UINT32 Count = GetArgumentCount();
  // The scan starts at 1 because argument 0 is the front end's own file name.
  for (UINT32 i = 1; i < Count; ++i) {
    if (!IsWholeOption(List[i], u"OemCus")) continue;
    // A missing value becomes an empty string, which then fails the "CUS" check.
    const CHAR16 *Value = (i + 1 < Count && List[i + 1] != NULL) ? List[i + 1] : u"";
    if (!CompareUnicodeStringN(2, Value, u"CUS", 3)) {
      ShowUtilityBanner(0);
      PrintScreenMessage(u"\r\n\r\n\r\n\r\n    Error:\r\n    Invalid parameter \"%s\".\r\n"
                         u"    The parameter have to with prefix \"CUS\".\r\n\r\n",
                         Value);
      return FALSE;
    }
    LogMessage(LogLevelDetail, u"Command -oemcus (%s)\r\n", Value);
    if (!AddCustomerWord(Value) || !MarkArgumentConsumed(i + 1)) return FALSE;
    // This skips the value so it is not scanned again as an option.
    ++i;
  }
  return TRUE;
}
