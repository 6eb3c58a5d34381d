/*
 * Lists, joined by ", ", the names of the CommandTable rows whose flag is set but which the table
 * does not allow in secure flash. It prints them in a warning and returns TRUE only when the list
 * stays empty.
 */
#include "control/command_line/secure_flash_limits.h"

#include "control/command_line/command_table.h"
#include "control/command_line/option_records.h"
#include "base/console.h"
#include "base/memory_helpers.h"
#include "firmware/platform/vendor_rules.h"
#include "uefi/strings.h"

static constexpr UINT32 LIMITATION_LIST_CHARS = 2048;

BOOLEAN CheckCommandLimitationForSecureFlash() {
  // Every row's name fits the list: 53 short names joined with ", ".
  CHAR16 *List = (CHAR16 *)AllocateZeroMemory(LIMITATION_LIST_CHARS * sizeof(CHAR16));
  if (List == NULL) return FALSE;
  BOOLEAN Oemv = PciSubsystemVendorRules().SecureFlashAllowsOemvOptions;
  for (const CommandEntry *Row = CommandTable; Row->Id != CMD_END; ++Row) {
    // A row counts only when its flag reads exactly 1 and its AllowedInSecureFlash is 0.
    if (IsCommandFlagSet(Row->Id) != 1 || Row->AllowedInSecureFlash != 0) continue;
    const OptionRecord *Record = FindOptionRecord(Row->Id);
    // Where the vendor rules allow OEMV options, options marked NormalOnlyButOemv stay off the
    // list.
    if (Oemv && Record != NULL && Record->Secure == SecureFlash::NormalOnlyButOemv) continue;
    if (List[0] != 0) StrCatS(List, LIMITATION_LIST_CHARS, u", ");
    StrCatS(List, LIMITATION_LIST_CHARS, Row->Name);
  }
  // An empty list means no limited option was given, and then nothing is printed.
  BOOLEAN Allowed = List[0] == 0;
  if (!Allowed) {
    PrintScreenMessage(u"\r\nWarning: The command \"%s\" will not work in secure flash.\r\n", List);
    PrintScreenMessage(u"To make the flash settings workable, please configure in platform.ini\r\n");
  }
  FreeMemory((VOID **)&List);
  return Allowed;
}
