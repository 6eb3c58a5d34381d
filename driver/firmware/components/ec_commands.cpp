/*
 * Reads the -ec and -ecp flags, each counted only when no BIOS image is present.
 */
#include "firmware/components/ec_commands.h"

#include "control/command_line/command_table.h"
#include "firmware/images/secure_capsule.h"

BOOLEAN IsEcCommand() { return !HasBiosImage() && IsCommandFlagSet(CMD_EC) != 0; }

BOOLEAN IsEcpCommand() { return !HasBiosImage() && IsCommandFlagSet(CMD_EC_PERCENT) != 0; }
