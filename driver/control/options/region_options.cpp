/*
 * Joins the region choices of the command line and the [Region] section into one byte,
 * RegionSetting. SetRegionSetting must run after the command flags and IniSettings are filled,
 * because it ORs the two sources. SetEcRegionOnly and ClearMeRegionSetting change the result
 * afterwards.
 */
#include "control/options/region_options.h"

#include "control/command_line/command_table.h"
#include "base/log.h"
#include "control/config/ini_settings.h"

static UINT8 BiosRegionCommand = 0;
static UINT8 RegionSetting = 0;

VOID SetBiosRegionCommand() {
  BiosRegionCommand = 1;
  LogMessage(LogLevelDetail, u"Command -bios\r\n");
}

UINT8 IsBiosRegionCommand() { return BiosRegionCommand; }

VOID SetRegionSetting() {
  const auto &Region = IniSettings.Region;
  UINT8 Bits = 0;
  // A bit is set when either its option or its [Region] value of 1 asks for it: "-bios" with GbE=1
  // gives 0x03.
  if (BiosRegionCommand == 1 || Region.BIOS == 1) Bits |= REGION_BIT_BIOS;
  if (IsCommandFlagSet(CMD_REGION_GBE) || Region.GbE == 1) Bits |= REGION_BIT_GBE;
  if (IsCommandFlagSet(CMD_REGION_ME) || Region.ME == 1) Bits |= REGION_BIT_ME;
  if (IsCommandFlagSet(CMD_REGION_EC) || Region.EC == 1) Bits |= REGION_BIT_EC;
  if (IsCommandFlagSet(CMD_REGION_DESC) || Region.DESC == 1) Bits |= REGION_BIT_DESCRIPTOR;
  if (IsCommandFlagSet(CMD_REGION_PDR) || Region.Platform_Data == 1)
    Bits |= REGION_BIT_PLATFORM_DATA;
  RegionSetting = Bits;
  LogRegionSetting();
}

VOID SetEcRegionOnly() {
  // This replaces every bit instead of ORing, so only the EC bit is left.
  RegionSetting = REGION_BIT_EC;
  LogRegionSetting();
}

VOID ClearMeRegionSetting() { RegionSetting &= (UINT8)~REGION_BIT_ME; }

UINT8 GetRegionSetting() { return RegionSetting; }

// Gives 0 or 1 so the log prints a digit instead of the mask: EC's 0x20 is shown as 1.
static UINT32 RegionBit(UINT8 Mask) { return (RegionSetting & Mask) ? 1 : 0; }

VOID LogRegionSetting() {
  LogMessage(LogLevelDetail, u" [Region] Setting (0x%02X)\r\n", RegionSetting);
  LogMessage(LogLevelDetail, u"          BIOS: %d\r\n", RegionBit(REGION_BIT_BIOS));
  LogMessage(LogLevelDetail, u"           GbE: %d\r\n", RegionBit(REGION_BIT_GBE));
  LogMessage(LogLevelDetail, u"            ME: %d\r\n", RegionBit(REGION_BIT_ME));
  LogMessage(LogLevelDetail, u"            EC: %d\r\n", RegionBit(REGION_BIT_EC));
  LogMessage(LogLevelDetail, u"    Descriptor: %d\r\n", RegionBit(REGION_BIT_DESCRIPTOR));
  LogMessage(LogLevelDetail, u" Platform Data: %d\r\n", RegionBit(REGION_BIT_PLATFORM_DATA));
}

VOID ResetRegionOptionsAtLoad() {
  BiosRegionCommand = 0;
  RegionSetting = 0;
}
