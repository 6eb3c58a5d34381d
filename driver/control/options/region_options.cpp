#include "control/options/region_options.h"

#include "control/command_line/command_table.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/config/ini_settings.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"

static UINT8 BiosRegionCommand = 0;
static UINT8 RegionSetting = 0;

VOID SetBiosRegionCommand() {
  BiosRegionCommand = 1;
  LogMessage(4, u"Command -bios\r\n");
}

UINT8 IsBiosRegionCommand() { return BiosRegionCommand; }

VOID SetRegionSetting() {
  const auto &Region = IniSettings.Region;
  UINT8 Bits = 0;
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
  RegionSetting = REGION_BIT_EC;
  LogRegionSetting();
}

VOID ClearMeRegionSetting() { RegionSetting &= (UINT8)~REGION_BIT_ME; }

UINT8 GetRegionSetting() { return RegionSetting; }

static UINT32 Bit(UINT8 Mask) { return (RegionSetting & Mask) ? 1 : 0; }

VOID LogRegionSetting() {
  LogMessage(4, u" [Region] Setting (0x%02X)\r\n", RegionSetting);
  LogMessage(4, u"          BIOS: %d\r\n", Bit(REGION_BIT_BIOS));
  LogMessage(4, u"           GbE: %d\r\n", Bit(REGION_BIT_GBE));
  LogMessage(4, u"            ME: %d\r\n", Bit(REGION_BIT_ME));
  LogMessage(4, u"            EC: %d\r\n", Bit(REGION_BIT_EC));
  LogMessage(4, u"    Descriptor: %d\r\n", Bit(REGION_BIT_DESCRIPTOR));
  LogMessage(4, u" Platform Data: %d\r\n", Bit(REGION_BIT_PLATFORM_DATA));
}

// The ME region is the Ignition ME region on boards whose map has no ME
// region of its own, as for the block protection of a region update.
static UINT8 MeRegionType() {
  ExternalRegionSlot Slot;
  if (!GetExternalRegionByType(EXT_REGION_ME, &Slot) && HasIgnitionMeRegion())
    return EXT_REGION_IGNITION_ME;
  return EXT_REGION_ME;
}

BOOLEAN CheckRegionSize(UINT32 NewSize) {
  LogMessage(4, u"|check| Region FD size(0x%X)\r\n", RegionSetting);
  struct Check {
    UINT8 Bit;
    UINT8 Type;
  };
  const Check Checks[] = {
      {REGION_BIT_DESCRIPTOR, EXT_REGION_DESCRIPTOR},
      {REGION_BIT_BIOS, EXT_REGION_BIOS},
      {REGION_BIT_ME, MeRegionType()},
      {REGION_BIT_GBE, EXT_REGION_GBE},
      {REGION_BIT_PLATFORM_DATA, EXT_REGION_PLATFORM_DATA},
  };
  for (const Check &C : Checks) {
    if ((RegionSetting & C.Bit) == 0) continue;
    ExternalRegionSlot Slot = {};
    UINT32 Current = GetExternalRegionByType(C.Type, &Slot) ? Slot.Size : 0;
    BOOLEAN Match = (C.Bit == REGION_BIT_ME && !HasIgnitionMeRegion()) ? NewSize <= Current
                                                                      : NewSize == Current;
    const CHAR16 *Name = GetExternalRegionTypeName(C.Type);
    if (!Match) {
      PrintScreenMessage(u"Warning:\r\nNew %s region (%8Xh) does not match with current (%8Xh)\r\n\r\n",
                         Name, NewSize, Current);
      return FALSE;
    }
    LogMessage(4, u"region size |match| %s\r\n", Name);
  }
  return TRUE;
}

BOOLEAN CopyRegionToImage(UINT8 *Image, const UINT8 *Data, UINT32 Size) {
  if (Image == NULL || Data == NULL) return FALSE;
  ExternalRegionSummary Map = {};
  GetExternalRegionMap(&Map);
  const ExternalRegionSlot *Slot = NULL;
  const CHAR16 *Format = NULL;
  if (RegionSetting & REGION_BIT_DESCRIPTOR) {
    Slot = &Map.Descriptor;
    Format = u" Desc Region: Offset (0x%X) Size (0x%X)\r\n";
  } else if (RegionSetting & REGION_BIT_GBE) {
    Slot = &Map.Gbe;
    Format = u" GbE Region: Offset (0x%X) Size (0x%X)\r\n";
  } else if (RegionSetting & REGION_BIT_BIOS) {
    Slot = &Map.Bios;
    Format = u" BIOS Region: Offset (0x%X) Size (0x%X)\r\n";
  } else if (RegionSetting & REGION_BIT_ME) {
    Slot = (Map.Me.Size == 0 && HasIgnitionMeRegion()) ? &Map.IgnitionMe : &Map.Me;
    Format = u" ME Region: Offset (0x%X) Size (0x%X)\r\n";
  } else {
    return FALSE;
  }
  UINT32 Offset = Slot->Offset;
  LogMessage(4, Format, Offset, Size);
  // A region the map does not know has no place in the image; the data must
  // stay inside the ROM-sized image.
  if (Slot->Size == 0 || (UINT64)Offset + Size > GetRomSize()) return FALSE;
  CopyBuffer(Image + Offset, Data, Size);
  return TRUE;
}

VOID ResetRegionOptionsAtLoad() {
  BiosRegionCommand = 0;
  RegionSetting = 0;
}
