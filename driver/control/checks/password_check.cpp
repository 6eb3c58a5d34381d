#include "control/checks/password_check.h"

#include "control/command_line/option_values.h"
#include "base/memory_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/platform/system_password.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/transport/zenti_status.h"

namespace {

BOOLEAN Finish(BOOLEAN Result, const CHAR16 *Reason, CHAR8 *Password) {
  ZeroBuffer(Password, PASSWORD_FIELD_SIZE);
  ClearCommandPasswords();
  TraceExit("CheckPassword", Reason);
  return Result;
}

// The typed password into the zeroed field (at most 255 characters).
VOID TakeTypedPassword(BOOLEAN Quor, CHAR8 *Password) {
  const CHAR8 *Typed = Quor ? GetAsciiPasswordFromCommand() : GetPwdCommandPassword();
  for (UINT32 i = 0; Typed != NULL && i + 1 < PASSWORD_FIELD_SIZE && Typed[i] != 0; ++i) Password[i] = Typed[i];
}

}  // namespace

BOOLEAN CheckPassword() {
  TraceEnter("CheckPassword");
  const BOOLEAN Quor = PlatformVendorRules().PasswordRules == PasswordRuleKind::Quor;
  CHAR8 Password[PASSWORD_FIELD_SIZE] = {};
  // An answer outside the defined ones leaves this as it is: a password is
  // then taken to be set, and the firmware judges the typed one.
  UINT8 Set = 1;
  UINT8 Status = ZENTI_NO_ANSWER;
  if (!GetSystemPasswordStatus(&Set, &Status)) {
    // Only a firmware without the function lets the flash go on unasked.
    if (!Quor && Status == ZENTI_NOT_SUPPORTED) return Finish(TRUE, u"Bypass", Password);
    if (Quor) PrintScreenMessage(u"Error: Hardware dependency.\r\n");
    return Finish(FALSE, u"Check password status failed", Password);
  }
  if (Set == 0) return Finish(TRUE, u"Don't need to check password", Password);

  LogMessage(LogLevelKey, u"BIOS did set password\r\n");
  TakeTypedPassword(Quor, Password);
  UINT8 Right = 0;
  if (!CheckSystemPassword(Password, &Right, NULL)) {
    if (Quor) PrintScreenMessage(u"Error: Hardware dependency.\r\n");
    return Finish(FALSE, u"Check password result failed", Password);
  }
  if (Right != 1) {
    PrintScreenMessage(u"\r\nPassword is incorrect. Please try again!\r\n");
    return Finish(FALSE, u"Password incorrect", Password);
  }
  PrintScreenMessage(u"\r\nPassword is correct.\r\n");
  return Finish(TRUE, NULL, Password);
}
