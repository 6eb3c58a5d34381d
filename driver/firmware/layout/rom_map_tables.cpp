// The private and protection region tables of the query commands and the log.
#include "base/printers.h"
#include "base/memory_helpers.h"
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
// The columns are type, start, inclusive end, size, offset from the ROM base and name. Start
// FFF00000h and Size 10000h with base FF000000h print end FFF0FFFFh and offset F00000h.
constexpr const CHAR16 *kRow = u"  %02Xh | %08X | %08X | %8X | %8X |%13s\r\n";

// Private entries carry no type byte, so they always print as FEh.
UINT8 TypeOf(const PrivateRegionEntry &) { return ROM_REGION_PRIVATE; }
UINT8 TypeOf(const ProtectRegionEntry &Entry) { return Entry.Type; }

BOOLEAN CopyKeptList(UINT32 *Count, PrivateRegionEntry **Kept) { return GetPlatformRomMapCopy(Count, Kept, NULL, NULL); }
BOOLEAN CopyKeptList(UINT32 *Count, ProtectRegionEntry **Kept) { return GetPlatformRomMapCopy(NULL, NULL, Count, Kept); }

// A NULL list is the kept 12h list.
template <typename Printer, typename Entry>
VOID RegionTable(Printer Print, const CHAR16 *Header, const Entry *List, UINT32 Count) {
  Entry *Kept = NULL;
  // With no list given, Count is replaced by the kept list's count and the copy is freed at the
  // end. If the copy fails, nothing is printed.
  if (List == NULL) {
    if (!CopyKeptList(&Count, &Kept)) return;
    List = Kept;
  }
  // This runs the 13h step if it has not run yet. With no geometry the base is 0, so the offset
  // column equals Start.
  const UINT32 RomBase = GetRomBaseAddress();
  Print(Header);
  for (UINT32 i = 0; i < Count; ++i) {
    const UINT8 Type = TypeOf(List[i]);
    const UINT32 Start = List[i].Start;
    const UINT32 Size = List[i].Size;
    Print(kRow, (UINT32)Type, Start, Start + Size - 1, Size, Start - RomBase, GetRomRegionTypeName(Type));
  }
  Print(u"\r\n");
  // Kept is still NULL when the caller supplied the list.
  FreeMemory(&Kept);
}

}  // namespace

VOID ShowPrivateRegionMap(const PrivateRegionEntry *List, UINT32 Count) {
  RegionTable(ScreenPrinter{}, kPrivateHeader, List, Count);
}
VOID ShowProtectionRegionMap(const ProtectRegionEntry *List, UINT32 Count) {
  RegionTable(ScreenPrinter{}, kProtectionHeader, List, Count);
}
VOID LogPrivateRegionMap(const PrivateRegionEntry *List, UINT32 Count) {
  RegionTable(LogPrinter{LogLevelDetail}, kPrivateHeader, List, Count);
}
VOID LogProtectionRegionMap(const ProtectRegionEntry *List, UINT32 Count) {
  RegionTable(LogPrinter{LogLevelDetail}, kProtectionHeader, List, Count);
}
