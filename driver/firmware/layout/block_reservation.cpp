/*
 * Decides which erase blocks a BIOS write keeps by raising protect flags in the block table.
 * SetReservedBlock_13h reads the private and protection regions of the ROM map in use, drops
 * either list when ALP, force-all or a region-movement setting applies, and flags what is left,
 * skipping protection regions whose type is forced. It then applies the NV-storage and
 * factory-copy rules through SetTypeReserve_1Eh, which walks every whole-ROM-map region of one
 * type. Clearing a flag goes through UnprotectRegion, which confines it to the selected regions in
 * a region-only update. All flag changes act only on rows the block table already holds.
 */
#include "firmware/layout/block_reservation.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/layout/block_table.h"
#include "firmware/platform/platform_info.h"
#include "firmware/layout/region_selection.h"
#include "firmware/layout/rom_map.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/platform/zenti_variables.h"
#include "firmware/platform/whole_rom_map.h"

namespace {

// A protection region of type Type is written when -ft: or a force-flash
// option named its type, or [ForceFlash] sets it.
BOOLEAN IsRegionTypeForced(UINT8 Type) {
  // The command-line list is consulted for any type, the settings list only for types below
  // INI_FORCE_FLASH_TYPES, so a higher type can be forced only from the command line.
  if (SkipRegionTypes[Type] == 1) return TRUE;
  return Type < INI_FORCE_FLASH_TYPES && IniSettings.ForceFlash.Type[Type] == 1;
}

// Clears the flags of the blocks that begin in [Start, Start + Size - 1]; in
// a region-only update only those that also begin inside a selected region.
VOID UnprotectRegion(UINT32 Start, UINT32 Size) {
  if (Size == 0) return;
  // The sum is taken in 64 bits: Start 0xFFFF0000 with Size 0x20000 gives 0x10000FFFF, which is
  // cut to 0xFFFFFFFF instead of wrapping to a small address.
  UINT64 Last = (UINT64)Start + Size - 1;
  if (Last > 0xFFFFFFFFull) Last = 0xFFFFFFFFull;
  SelectedRegionRange Selected[MAX_SELECTED_REGIONS];
  const UINT32 Count = GetSelectedRegionRanges(Selected, MAX_SELECTED_REGIONS);
  // No region-only selection is active, so the whole range is cleared.
  if (Count == SELECTION_NONE) {
    SetBlockProtectByRange(Start, (UINT32)Last, 0);
    return;
  }
  for (UINT32 i = 0; i < Count; ++i) {
    // Intersection of the range with one selected region; e.g. range 0xFF800000-0xFF9FFFFF and
    // selection 0xFF900000-0xFFAFFFFF clear 0xFF900000-0xFF9FFFFF, and a disjoint selection gives
    // Low above High and is skipped.
    const UINT32 Low = Start > Selected[i].Low ? Start : Selected[i].Low;
    const UINT32 High = (UINT32)Last < Selected[i].High ? (UINT32)Last : Selected[i].High;
    if (Low <= High) SetBlockProtectByRange(Low, High, 0);
  }
}

}  // namespace

VOID SetTypeReserve_1Eh(UINT8 Type, UINT8 Value) {
  TraceEnter("SetTypeReserve_1Eh");
  // A type with no regions in the whole ROM map changes no flags.
  const UINT8 Count = CountWholeRomRegions(Type);
  if (Count == 0) {
    TraceExit("SetTypeReserve_1Eh", u"Region count of input type is 0");
    return;
  }
  for (UINT8 i = 0; i < Count; ++i) {
    WholeRomRegion Region = {};
    // A failed lookup stops the walk; flags already changed for earlier regions stay.
    if (!GetWholeRomRegionByType(Type, &Region, i)) {
      TraceExit("SetTypeReserve_1Eh", u"Get whole ROM region by type failed");
      return;
    }
    // Setting uses the overlap rule directly; clearing goes through UnprotectRegion so it honours
    // a region-only selection.
    if (Value != 0)
      SetBlockProtectByRegion(Region.Start, Region.Size, Value);
    else
      UnprotectRegion(Region.Start, Region.Size);
    LogMessage(LogLevelDetail,
               Value == 1 ? u" Protect [%02Xh] 0x%08X size 0x%08X\r\n" : u" Unprotect [%02Xh] 0x%08X size 0x%08X\r\n",
               (UINT32)Type, Region.Start, Region.Size);
  }
  TraceExit("SetTypeReserve_1Eh");
}

VOID SetReservedBlock_13h() {
  TraceEnter("SetReservedBlock_13h");
  // Read up front; it matters only when NV storage is neither forced nor moved.
  const BOOLEAN SecureBoot = IsSecureBootSupport();

  UINT32 PrivateCount = 0;
  UINT32 ProtectCount = 0;
  PrivateRegionEntry *Private = NULL;
  ProtectRegionEntry *Protect = NULL;
  // Both lists are freed at the end; zeroing the counts below only stops them from being used, and
  // the pointers are still freed.
  if (!GetRomMapInUse(&PrivateCount, &Private, &ProtectCount, &Protect)) {
    // Without the map nothing tells which blocks must be kept: keep them all
    // rather than overwrite a private region.
    SetAllBlockProtect(1);
    TraceExit("SetReservedBlock_13h", u"Get ROM map failed");
    return;
  }
  LogPrivateRegionMap(Private, PrivateCount);
  LogProtectionRegionMap(Protect, ProtectCount);

  const auto &ForceFlash = IniSettings.ForceFlash;
  const auto &Others = IniSettings.Others;
  // ALP drops both lists, and only when the ALP command is allowed at all.
  if (IsAlpCommandAllowed() && (ForceFlash.ALP == 1 || IsCommandFlagSet(CMD_FORCE_ALP))) {
    PrivateCount = 0;
    ProtectCount = 0;
    LogMessage(LogLevelDetail, u" ALP enable\r\n");
  }
  // Force-all drops only the protection regions; private regions are still kept.
  if (IsCommandFlagSet(CMD_FORCE_ALL) || IsForceFlashAll() == 1) {
    ProtectCount = 0;
    LogMessage(LogLevelDetail, u" Force flash all protect region\r\n");
  }
  if (Others.EnableProtectionRegionMovement == 1) {
    ProtectCount = 0;
    LogMessage(LogLevelDetail, u" EnableProtectionRegionMovement = 1\r\n");
  }
  if (Others.EnablePrivateRegionMovement == 1) {
    PrivateCount = 0;
    LogMessage(LogLevelDetail, u" EnablePrivateRegionMovement = 1\r\n");
  }

  // Entries of size 0 are skipped; the overlap rule keeps a block that a private region only
  // partly covers.
  for (UINT32 i = 0; i < PrivateCount; ++i) {
    if (Private[i].Size == 0) continue;
    SetBlockProtectByRegion(Private[i].Start, Private[i].Size, 1);
    LogMessage(LogLevelDetail, u" Protect private region (%08X ~ %08X)\r\n", Private[i].Start,
               Private[i].Start + Private[i].Size - 1);
  }

  LogMessage(LogLevelDetail, u" Protection Region Map\r\n----------+-----+----------\r\n");
  for (UINT32 i = 0; i < ProtectCount; ++i) {
    const UINT8 Type = Protect[i].Type;
    // A forced type is merely not flagged here; its blocks stay flagged if a private region or the
    // calling route flagged them.
    if (IsRegionTypeForced(Type)) {
      LogMessage(LogLevelDetail, u"   Skip   | %02Xh | %s\r\n", (UINT32)Type, GetRomRegionTypeName(Type));
      continue;
    }
    LogMessage(LogLevelDetail, u" Reserved | %02Xh | %s\r\n", (UINT32)Type, GetRomRegionTypeName(Type));
    SetBlockProtectByRegion(Protect[i].Start, Protect[i].Size, 1);
  }

  // These rules run after both maps, so clearing NV storage wins over a protection region on the
  // same blocks, and an NV-storage update wins over the secure-boot keep.
  if (IsCommandFlagSet(CMD_UPDATE_NVS) || IniSettings.SecurityFlashFactoryUpdate.UpdateNvStorage == 1 ||
      Others.EnableProtectionRegionMovement == 1) {
    LogMessage(LogLevelDetail, u" Force update NV storage region\r\n");
    SetTypeReserve_1Eh(ROM_REGION_NV_STORAGE, 0);
  } else if (SecureBoot) {
    // The authenticated variables must survive the flash even when the map
    // in use does not list them.
    SetTypeReserve_1Eh(ROM_REGION_NV_STORAGE, 1);
  }
  // Otherwise the factory copy keeps whatever flags the maps gave it.
  if (IsCommandFlagSet(CMD_UPDATE_FACTORY) || IniSettings.SecurityFlashFactoryUpdate.UpdateFactoryCopy == 1)
    SetTypeReserve_1Eh(ROM_REGION_FACTORY_COPY, 0);

  // FreeMemory takes the pointer's address.
  FreeMemory(&Private);
  FreeMemory(&Protect);
  TraceExit("SetReservedBlock_13h");
}
