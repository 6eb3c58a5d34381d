/*
 * Refuses to flash when the whole ROM map from SMI_GetWholeRomMap holds no record, unless the INI
 * setting or the -skipsbp command flag turns the check off; the refusal prints a console notice
 * and returns FALSE.
 */
#include "firmware/platform/secure_boot_guard.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/platform/whole_rom_map.h"

BOOLEAN CheckSecureBootNvStorage() {
  TraceEnter("CheckSecureBootNvStorage");
  const BOOLEAN Skip =
      IniSettings.EngineeringErrorDisable.SkipSecureBootProtectionCheck != 0 || IsCommandFlagSet(CMD_SKIP_SBP) != 0;
  UINT8 Count = 0;
  // Only the record count is needed. Count starts at 0, so a map query that reports nothing is
  // treated as having no NV storage record.
  SMI_GetWholeRomMap(NULL, &Count);
  if (Count != 0 || Skip) {
    TraceExit("CheckSecureBootNvStorage");
    return TRUE;
  }
  PrintScreenMessage(
      u"Flash process will be terminated!\r\n\r\nCurrent platform supports secure boot feature,\r\nit must provide NV "
      u"storage location by ZENTI interface.\r\nPlease contact OEM BIOS engineer to add the feature.\r\n\r\nWithout "
      u"this ZENTI interface,\r\nthe authenticate variables will be modified or cleared by flash process.\r\n\r\nIf "
      u"you understand the risk and still want to flash.\r\nYou can use following command or platform.ini settings "
      u"to ignore this error.\r\nCommand:\r\n        -skipsbp\r\nplatform.ini:\r\n        [EngineeringErrorDisable]\r\n "
      u"       SkipSecureBootProtectionCheck=1\r\n\r\n");
  TraceExit("CheckSecureBootNvStorage", u"No NV storage region in the whole ROM map");
  return FALSE;
}
