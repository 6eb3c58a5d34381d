/*
 * Refuses the flash when the firmware's common-flash answer is active and does not permit it. It
 * then prints the utility banner and the platform.ini message for the answer's number.
 */
#include "control/checks/common_flash_permit.h"

#include "base/console.h"
#include "base/string_helpers.h"
#include "control/config/ini_settings.h"
#include "control/output/banner.h"
#include "firmware/platform/common_flash_answer.h"

// Message texts are numbered 00h .. 13h.
static constexpr UINT16 kMessageCount = INI_COMMON_FLASH_MESSAGES;

BOOLEAN CheckCommonFlashPermit() {
  if (!IsCommonFlashActive() || IsCommonFlashPermitted()) return TRUE;
  ShowUtilityBanner(0);
  const UINT16 Number = GetCommonFlashMessageNumber();
  // A number beyond the table, or one whose setting is empty, falls back to the hexadecimal number
  // message.
  if (Number < kMessageCount && !IsAsciiStringEmpty(IniSettings.CommonFlash.ErrorMsg[Number]))
    PrintScreenMessage(u"Warning!\r\n%a\r\n", IniSettings.CommonFlash.ErrorMsg[Number]);
  else
    PrintScreenMessage(u"Not allow flash.\r\nMessage Number: 0x%02X", Number);
  return FALSE;
}
