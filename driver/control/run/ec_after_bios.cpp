/*
 * Chooses how the EC image is written after a BIOS update by walking an ordered rule table. The
 * -ecbp and -ecb options are tried first when no BIOS image is given. After them comes an EC
 * carried in the capsule on a non-secure platform, split by the INI progress-bar setting.
 */
#include "control/run/ec_after_bios.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "firmware/components/ec_update.h"
#include "firmware/images/secure_capsule.h"
#include "firmware/update/secure_flash.h"

static BOOLEAN EcbpWithoutBios() { return IsCommandFlagSet(CMD_EC_BIOS_PERCENT) && !HasBiosImage(); }
static BOOLEAN EcbWithoutBios() { return IsCommandFlagSet(CMD_EC_WITH_BIOS) && !HasBiosImage(); }
static BOOLEAN CapsuleEcWithBar(UINT8 ProgressBar) {
  return HasEcInCapsule() && !IsSecurePlatform() && IniSettings.UpdateEC.Progress_Bar == ProgressBar;
}

struct EcAfterBiosRule {
  BOOLEAN (*Applies)();
  const CHAR16 *LogLine;
  UINT8 SingleCall;  // 1: the whole image in one call; 0: block by block
};

// The first rule that applies writes.
static constexpr EcAfterBiosRule EcAfterBiosRules[] = {
    {&EcbpWithoutBios, u" Command -ecbp\r\n", 0},
    {&EcbWithoutBios, u" Command -ecb\r\n", 1},
    {[]() -> BOOLEAN { return CapsuleEcWithBar(1); }, u" ProgressBar=1\r\n", 0},
    {[]() -> BOOLEAN { return CapsuleEcWithBar(0); }, u" ProgressBar=0\r\n", 1},
};

// Only the first rule that applies writes, so -ecbp comes before -ecb, and both come before the
// capsule rules. A Progress_Bar value other than 0 or 1 matches no capsule rule and returns TRUE
// without a write.
BOOLEAN UpdateEcAfterBios() {
  TraceEnter("UpdateEcAfterBios");
  for (const EcAfterBiosRule &Rule : EcAfterBiosRules) {
    if (!Rule.Applies()) continue;
    LogMessage(LogLevelDetail, Rule.LogLine);
    BOOLEAN Result = UpdateEc(Rule.SingleCall);
    TraceExit("UpdateEcAfterBios", Result ? NULL : u"Update EC failed");
    return Result;
  }
  TraceExit("UpdateEcAfterBios", u"No EC to update");
  return TRUE;
}
