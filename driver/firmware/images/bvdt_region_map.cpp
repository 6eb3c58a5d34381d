#include "firmware/images/bvdt_region_map.h"

#include "base/console.h"
#include "control/files/files.h"
#include "base/log.h"
#include "base/printers.h"
#include "base/memory_helpers.h"
#include "firmware/images/bvdt_tags.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_region_types.h"

namespace {

BvdtRegionMap RegionMap = {};

constexpr UINT8 kEndOfList = 0xFF;

// The console and the log show the same table.
template <typename Emit>
VOID WriteRegionMap(Emit Write) {
  Write(
      u"                BVDT Protect/Private Region MAP\r\n"
      u" Type |Start Addr| End Addr |   Size   |  Offset  |Action| Description \r\n"
      u"------+----------+----------+----------+----------+------+-------------\r\n");
  const UINT32 RomBase = RegionMap.Count == 0 ? 0 : GetRomBaseAddress();
  for (UINT32 i = 0; i < RegionMap.Count; ++i) {
    Write(u"  %02Xh | %08X | %08X | %8X | %8X |   %d  |%13s\r\n", RegionMap.Type[i], RegionMap.Start[i],
          RegionMap.End[i], RegionMap.End[i] - RegionMap.Start[i] + 1, RegionMap.Start[i] - RomBase,
          RegionMap.Action[i], GetRomRegionTypeName(RegionMap.Type[i]));
  }
}

}  // namespace

BOOLEAN LoadBvdtRegionMap(const VOID *Image, UINT32 Size) {
  ZeroBuffer(RegionMap.Type, sizeof(RegionMap.Type));
  ZeroBuffer(RegionMap.Start, sizeof(RegionMap.Start));
  ZeroBuffer(RegionMap.End, sizeof(RegionMap.End));
  ZeroBuffer(RegionMap.Action, sizeof(RegionMap.Action));
  // The count goes with the arrays, so that a failed load leaves no entries
  // that are no longer there.
  RegionMap.Count = 0;
  UINT32 TagAt = 0;
  UINT32 TagLength = 0;
  if (!FindZentiSignature(Image, Size, &TagAt, &TagLength)) return FALSE;
  RegionMap.Loaded = 1;

  // The walk stops at the end of the list, after 200 entries, or where the
  // image ends: an entry cut off by the end is not read.
  const auto *Bytes = static_cast<const UINT8 *>(Image);
  UINT64 At = static_cast<UINT64>(TagAt) + TagLength;
  for (UINT32 Read = 0; Read < BVDT_REGION_MAP_MAX_ENTRIES; ++Read, At += sizeof(BvdtRegionItem)) {
    if (At >= Size || Bytes[At] == kEndOfList) break;
    if (At + sizeof(BvdtRegionItem) > Size) break;
    BvdtRegionItem Item;
    CopyBuffer(&Item, Bytes + At, sizeof(Item));
    if (Item.Start == 0 && Item.Size == 0) continue;
    // An end past 4 GiB is clamped to the last address.
    UINT64 End = static_cast<UINT64>(Item.Start) + Item.Size - 1;
    if (End > 0xFFFFFFFFull) End = 0xFFFFFFFFull;
    const UINT32 n = RegionMap.Count++;
    RegionMap.Type[n] = Item.Type;
    RegionMap.Start[n] = Item.Start;
    RegionMap.End[n] = static_cast<UINT32>(End);
    RegionMap.Action[n] = Item.Action;
  }
  LogBvdtRegionMap();
  return TRUE;
}

BOOLEAN GetBvdtRegionMap(const BvdtRegionMap **Map, UINT32 *Count) {
  if (Map != NULL) *Map = &RegionMap;
  if (Count != NULL) *Count = RegionMap.Count;
  return TRUE;
}

UINT8 IsBvdtRegionMapLoaded() { return RegionMap.Loaded; }

VOID ShowBvdtRegionMap() {
  WriteRegionMap(ScreenPrinter{});
}

UINT32 LogBvdtRegionMap() {
  WriteRegionMap(LogPrinter{LogLevelKey});
  return RegionMap.Count;
}

BOOLEAN ShowBvdtRegionMapOfFile(const CHAR16 *FileName) {
  VOID *File = NULL;
  UINT32 FileSize = 0;
  if (!ReadFileToBuffer(FileName, &File, &FileSize)) {
    PrintScreenMessage(u"Error: Load file failed!\r\n");
    return FALSE;
  }
  if (!LoadBvdtRegionMap(File, FileSize)) {
    PrintScreenMessage(u"Error: The region map is NOT found!\r\n");
    FreeMemory(&File);
    return FALSE;
  }
  ShowBvdtRegionMap();
  FreeMemory(&File);
  return TRUE;
}

VOID ResetBvdtRegionMapAtLoad() {
  ZeroVariable(RegionMap);
}
