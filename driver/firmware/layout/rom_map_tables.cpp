// The private and protection region tables of the query commands and the log.
#include "control/output/console.h"
#include "control/output/log.h"
#include "control/helpers/memory_helpers.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_map.h"
#include "firmware/layout/rom_region_types.h"

namespace {

constexpr const CHAR16 *kPrivateHeader =
    u"                BIOS Private Region MAP\r\n"
    u" Type |Start Addr| End Addr |   Size   |  Offset  | Description \r\n"
    u"------+----------+----------+----------+----------+-------------\r\n";
constexpr const CHAR16 *kProtectionHeader =
    u"                BIOS Protection Region MAP\r\n"
    u" Type |Start Addr| End Addr |   Size   |  Offset  | Description \r\n"
    u"------+----------+----------+----------+----------+-------------\r\n";
constexpr const CHAR16 *kRow = u"  %02Xh | %08X | %08X | %8X | %8X |%13s\r\n";

enum class Sink { Console, Log };

template <typename... Args>
VOID Emit(Sink To, const CHAR16 *Format, Args... Arguments) {
  if (To == Sink::Console)
    PrintScreenMessage(Format, Arguments...);
  else
    LogMessage(LogLevelDetail, Format, Arguments...);
}

VOID EmitRow(Sink To, UINT8 Type, UINT32 Start, UINT32 Size, UINT32 RomBase) {
  Emit(To, kRow, (UINT32)Type, Start, Start + Size - 1, Size, Start - RomBase, GetRomRegionTypeName(Type));
}

// A NULL list is the kept 12h list.
VOID PrivateTable(Sink To, const PrivateRegionEntry *List, UINT32 Count) {
  PrivateRegionEntry *Kept = NULL;
  if (List == NULL) {
    if (!GetPlatformRomMapCopy(&Count, &Kept, NULL, NULL)) return;
    List = Kept;
  }
  const UINT32 RomBase = GetRomBaseAddress();
  Emit(To, kPrivateHeader);
  for (UINT32 i = 0; i < Count; ++i) EmitRow(To, ROM_REGION_PRIVATE, List[i].Start, List[i].Size, RomBase);
  Emit(To, u"\r\n");
  FreeMemory(&Kept);
}

VOID ProtectionTable(Sink To, const ProtectRegionEntry *List, UINT32 Count) {
  ProtectRegionEntry *Kept = NULL;
  if (List == NULL) {
    if (!GetPlatformRomMapCopy(NULL, NULL, &Count, &Kept)) return;
    List = Kept;
  }
  const UINT32 RomBase = GetRomBaseAddress();
  Emit(To, kProtectionHeader);
  for (UINT32 i = 0; i < Count; ++i) EmitRow(To, List[i].Type, List[i].Start, List[i].Size, RomBase);
  Emit(To, u"\r\n");
  FreeMemory(&Kept);
}

}  // namespace

VOID ShowPrivateRegionMap(const PrivateRegionEntry *List, UINT32 Count) { PrivateTable(Sink::Console, List, Count); }
VOID ShowProtectionRegionMap(const ProtectRegionEntry *List, UINT32 Count) {
  ProtectionTable(Sink::Console, List, Count);
}
VOID LogPrivateRegionMap(const PrivateRegionEntry *List, UINT32 Count) { PrivateTable(Sink::Log, List, Count); }
VOID LogProtectionRegionMap(const ProtectRegionEntry *List, UINT32 Count) { ProtectionTable(Sink::Log, List, Count); }
