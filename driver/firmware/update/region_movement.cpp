/*
 * Carries the current flash contents of the board's regions into the new image's regions of the
 * same type inside the UpdateBuffer. One RegionList is built from the image's BVDT map and one
 * from a copy of the board's ROM map. DoRegionMovement checks that the image is not empty, that
 * movable regions lie inside the ROM, and that each type has enough room. Then, for each movable
 * type, MoveType pairs the two lists' entries of that type in order and reads flash from the
 * board's addresses into the buffer at the image's addresses. The reads are bracketed by the
 * before-read and after-read hook points, and each exit after the first hook calls the second.
 */
#include "firmware/update/region_movement.h"

#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/hook_points.h"
#include "firmware/layout/rom_map.h"
#include "firmware/update/rom_read.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/update/update_buffer.h"

namespace {

struct MovementRegion {
  UINT8 Type;
  UINT32 Start;
  UINT32 Size;
};

struct RegionList {
  MovementRegion *Entries = NULL;
  UINT32 Count = 0;
  // The destructor frees the entries on every return path of DoRegionMovement.
  ~RegionList() { FreeMemory(&Entries); }

  BOOLEAN Allocate(UINT64 Capacity) {
    // One spare entry is allocated, so a capacity of 0 still gives a non-NULL list with Count 0.
    Entries = static_cast<MovementRegion *>(AllocateZeroMemory(static_cast<UINT32>((Capacity + 1) * sizeof(MovementRegion))));
    return Entries != NULL;
  }
  UINT64 TotalSize(UINT8 Type) const {
    UINT64 Total = 0;
    for (UINT32 i = 0; i < Count; ++i)
      if (Entries[i].Type == Type) Total += Entries[i].Size;
    return Total;
  }
  // The next region of the type from index *i on; FALSE when none is left.
  BOOLEAN Next(UINT8 Type, UINT32 *i, MovementRegion *Region) const {
    // *i is left past the returned entry, so the next call resumes after it.
    for (; *i < Count; ++*i) {
      if (Entries[*i].Type != Type) continue;
      *Region = Entries[(*i)++];
      return TRUE;
    }
    return FALSE;
  }
};

// The board's regions: protection regions, then private regions as FEh.
BOOLEAN BuildBoardList(RegionList *List) {
  UINT32 PrivateCount = 0;
  UINT32 ProtectCount = 0;
  PrivateRegionEntry *Private = NULL;
  ProtectRegionEntry *Protect = NULL;
  if (!GetPlatformRomMapCopy(&PrivateCount, &Private, &ProtectCount, &Protect)) return FALSE;
  if (List->Allocate(static_cast<UINT64>(PrivateCount) + ProtectCount)) {
    // Protection regions come first, then private regions, each kept in map order. This is the
    // order MoveType pairs them in.
    for (UINT32 i = 0; i < ProtectCount; ++i) List->Entries[List->Count++] = {Protect[i].Type, Protect[i].Start, Protect[i].Size};
    for (UINT32 i = 0; i < PrivateCount; ++i)
      List->Entries[List->Count++] = {ROM_REGION_PRIVATE, Private[i].Start, Private[i].Size};
  }
  // The map copies are freed whether or not the list allocation succeeded.
  FreeMemory(&Private);
  FreeMemory(&Protect);
  return List->Entries != NULL;
}

// The image's region map, each size End - Start + 1.
BOOLEAN BuildImageList(const BvdtRegionMap &Map, UINT32 Count, RegionList *List) {
  if (!List->Allocate(Count)) return FALSE;
  // End is inclusive: Start 1000h with End 1FFFh gives size 1000h.
  for (UINT32 i = 0; i < Count; ++i) List->Entries[List->Count++] = {Map.Type[i], Map.Start[i], Map.End[i] - Map.Start[i] + 1};
  return TRUE;
}

BOOLEAN IsMovable(UINT8 Type) {
  if (Type == ROM_REGION_PRIVATE) return IniSettings.Others.EnablePrivateRegionMovement == 1;
  return IniSettings.Others.EnableProtectionRegionMovement == 1;
}

// Every region of a type that moves must lie inside the ROM, so that the
// copy stays inside the UpdateBuffer.
BOOLEAN ImageRegionsInsideRom(const RegionList &Image) {
  const UINT64 RomBase = GetRomBaseAddress();
  const UINT64 RomEnd = RomBase + GetRomSize();
  for (UINT32 i = 0; i < Image.Count; ++i) {
    const MovementRegion &Region = Image.Entries[i];
    if (!IsMovable(Region.Type)) continue;
    // The end is computed in 64 bits so it cannot wrap. A region starting 1000h below RomEnd fits
    // with size 1000h but not with size 1001h.
    if (Region.Start >= RomBase && Region.Start < RomEnd && Region.Start + static_cast<UINT64>(Region.Size) <= RomEnd)
      continue;
    PrintScreenMessage(u"Error: BVDT region (type 0x%02X) at 0x%08X, size 0x%X, lies outside the ROM.\r\n", Region.Type,
                       Region.Start, Region.Size);
    return FALSE;
  }
  return TRUE;
}

VOID ShowSizeNotEnough(UINT8 Type, UINT64 PlatformSize, UINT64 ImageSize) {
  if (Type == ROM_REGION_PRIVATE) {
    const CHAR16 *Format = u"Platform private region size = 0x%08lX\nBVDT private region size = 0x%08lX\nSize not enough\n";
    PrintScreenMessage(Format, PlatformSize, ImageSize);
    LogMessage(LogLevelDetail, Format, PlatformSize, ImageSize);
    return;
  }
  const CHAR16 *Format =
      u"Platform protect region (type 0x%02X) size = 0x%08lX\nBVDT protect region (type 0x%02X) size = 0x%08lX\nSize not enough\n";
  PrintScreenMessage(Format, Type, PlatformSize, Type, ImageSize);
  LogMessage(LogLevelDetail, Format, Type, PlatformSize, Type, ImageSize);
}

// Lays the board's regions of the type, read from the flash, into the
// image's regions of the type, both walked in order.
BOOLEAN MoveType(UINT8 Type, const RegionList &Destinations, const RegionList &Sources, UINT8 *UpdateBuffer) {
  const UINT32 RomBase = GetRomBaseAddress();
  UINT32 d = 0;
  UINT32 s = 0;
  MovementRegion Destination = {};
  MovementRegion Source = {};
  BOOLEAN HaveDestination = Destinations.Next(Type, &d, &Destination);
  BOOLEAN HaveSource = Sources.Next(Type, &s, &Source);
  while (HaveSource && HaveDestination) {
    if (Source.Size == 0) {
      HaveSource = Sources.Next(Type, &s, &Source);
      continue;
    }
    if (Destination.Size == 0) {
      HaveDestination = Destinations.Next(Type, &d, &Destination);
      continue;
    }
    // Each step copies the smaller of the two remainders. For example, one 3000h source into
    // destinations of 1000h and 4000h copies 1000h, then 2000h. The last 2000h of the second
    // destination keeps the image's bytes.
    const UINT32 Step = Source.Size < Destination.Size ? Source.Size : Destination.Size;
    // The destination is an image region of a movable type, which ImageRegionsInsideRom placed
    // inside the ROM, so Start - RomBase is its offset in the buffer.
    if (!ReadRomInChunks(Source.Start, Step, UpdateBuffer + (Destination.Start - RomBase))) return FALSE;
    Source.Start += Step;
    Source.Size -= Step;
    Destination.Start += Step;
    Destination.Size -= Step;
  }
  // No source bytes are left over, because a type whose board total exceeds its image total was
  // refused before this call.
  return TRUE;
}

BOOLEAN MovementEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("DoRegionMovement", Reason);
  return Result;
}

// Every exit once the reads began tells the firmware they ended.
BOOLEAN MovementFailed(const CHAR16 *Reason) {
  SMI_ApHookPoint(HOOK_AFTER_READ_ROM);
  return MovementEnd(FALSE, Reason);
}

}  // namespace

BOOLEAN DoRegionMovement() {
  TraceEnter("DoRegionMovement");
  const BvdtRegionMap *Map = NULL;
  UINT32 ImageCount = 0;
  GetBvdtRegionMap(&Map, &ImageCount);
  UINT8 *UpdateBuffer = GetUpdateBuffer();
  RegionList Image;
  RegionList Board;
  if (UpdateBuffer == NULL || !BuildImageList(*Map, ImageCount, &Image) || !BuildBoardList(&Board))
    return MovementEnd(FALSE, u"Allocate memory failed");
  if (Image.Count == 0) return MovementEnd(FALSE, u"BVDT is empty");
  if (!ImageRegionsInsideRom(Image)) return MovementEnd(FALSE, u"BVDT region outside the ROM");

  SMI_ApHookPoint(HOOK_BEFORE_READ_ROM);
  LogMessage(LogLevelDetail, u"Type |Platform size|  BVDT size  |\n");
  // A type the image lists n times is moved n times, each time in full.
  for (UINT32 i = 0; i < Image.Count; ++i) {
    const UINT8 Type = Image.Entries[i].Type;
    if (!IsMovable(Type)) continue;
    const UINT64 ImageSize = Image.TotalSize(Type);
    const UINT64 PlatformSize = Board.TotalSize(Type);
    LogMessage(LogLevelDetail, u"0x%02X |0x%08lX   |0x%08lX   |\n", Type, PlatformSize, ImageSize);
    // Equal totals pass; only a board total larger than the image's room is refused.
    if (PlatformSize > ImageSize) {
      ShowSizeNotEnough(Type, PlatformSize, ImageSize);
      // This exit calls the after-read hook and pauses itself rather than going through
      // MovementFailed.
      SMI_ApHookPoint(HOOK_AFTER_READ_ROM);
      PauseWithHookPoint();
      return MovementEnd(FALSE, u"Size not enough");
    }
    if (!MoveType(Type, Image, Board, UpdateBuffer)) return MovementFailed(u"Read ROM failed");
  }
  SMI_ApHookPoint(HOOK_AFTER_READ_ROM);
  return MovementEnd(TRUE, NULL);
}
