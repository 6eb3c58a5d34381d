/*
 * Decides whether an EC part of the given size may go with the BIOS image. The decision rests on
 * the -ecb, -ecbp and -eob flags, an EC image in the capsule, and the firmware's own size check,
 * and the inputs are logged first.
 */
#include "firmware/update/ec_part_split.h"

#include "control/command_line/command_table.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/ec_part_size.h"
#include "firmware/layout/flash_part.h"
#include "firmware/images/secure_capsule.h"

namespace {

constexpr const CHAR16 *kSizeMismatch = u"Error: Size not match!\r\n ROM Size = 0x%X\r\n File (with EC) Size = %dK\r\n";

}  // namespace

BOOLEAN FuncChk_SizeEC(UINT32 EcSize) {
  const UINT8 Ecb = IsCommandFlagSet(CMD_EC_WITH_BIOS);
  const UINT8 Ecbp = IsCommandFlagSet(CMD_EC_BIOS_PERCENT);
  const UINT8 Eob = IsCommandFlagSet(CMD_EC_ONLY_BIOS);
  LogMessage(LogLevelKey, u" FuncChk_SizeEC\r\n-----+---------\r\n   EC  %dK\r\n /ecb  %d\r\n/ecbp  %d\r\n /eob  %d\r\n",
             EcSize / 1024, Ecb, Ecbp, Eob);
  // Anything over 2 MiB is rejected without a message.
  if (EcSize > EC_PART_SIZE_LIMIT) return FALSE;
  const BOOLEAN EcOption = Ecb || Ecbp || Eob;
  if (EcSize != 0) {
    // An EC part with no option and no EC in the capsule prints the mismatch with the EC size in
    // KiB.
    if (!EcOption && !HasEcInCapsule()) {
      PrintScreenMessage(kSizeMismatch, GetRomSize(), EcSize / 1024);
      return FALSE;
    }
    // Otherwise the firmware's check of the EC part size decides.
    return SMI_CheckEcPartSize(EcSize);
  }
  // An option given with no EC part prints the mismatch with 0K.
  if (EcOption) {
    PrintScreenMessage(kSizeMismatch, GetRomSize(), 0);
    return FALSE;
  }
  return TRUE;
}
